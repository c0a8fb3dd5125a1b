#pragma once

// Heavy: only the two ends of the socket include this, through WebSocketChannel.h.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace protocol {

// Hands the first `bytes` of what a read put in `buffers` to `take`, part by part, until it has taken them all;
// `take` answers how much of a part it took.
template <class MutableBuffers, class Take>
void takeEachPart(const MutableBuffers& buffers, std::size_t bytes, Take&& take)
{
    for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
        const auto* data = static_cast<const unsigned char*>(buffer.data());
        const std::size_t here = std::min(bytes, buffer.size());
        for (std::size_t at = 0; at < here;)
            at += take(data + at, here - at);
        bytes -= here;
        if (bytes == 0)
            break;
    }
}

// The stream under a WebSocket, which follows the frames that come in as their bytes arrive: since when the message
// that is coming in has been coming, counted from the first byte of its first frame's header. The WebSocket itself
// tells only of payload, and so only once a header is whole; a header sent a byte at a time would not count.
//
// A control frame between messages is a message of its own for this count; one inside a message counts in that
// message. It notes nothing until `watch`, so that the HTTP of the handshake is not taken for frames.
template <class Next>
class FrameWatch {
public:
    using Clock = std::chrono::steady_clock;
    using executor_type = typename Next::executor_type;
    using next_layer_type = Next;

    template <class... Arguments>
    explicit FrameWatch(Arguments&&... arguments) : _next(std::forward<Arguments>(arguments)...)
    {
    }

    executor_type get_executor() noexcept { return _next.get_executor(); }
    Next& next_layer() { return _next; }
    const Next& next_layer() const { return _next; }

    // From now on, what comes in is frames. Given `comingSince`, a message that begins counts from there when that is
    // earlier: since when the bytes that this read hands on have been coming below, which the read takes back.
    void watch(std::atomic<Clock::rep>* comingSince = nullptr)
    {
        _comingSince = comingSince;
        if (_comingSince)
            _comingSince->store(0);
        _isWatching = true;
    }
    // The epoch while no message is coming in.
    Clock::time_point messageSince() const { return Clock::time_point(Clock::duration(_messageSince.load())); }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token)
    {
        return boost::asio::async_compose<Token, void(boost::system::error_code, std::size_t)>(
            [this, buffers, isStarted = false](auto& self, boost::system::error_code error = {},
                                               std::size_t bytes = 0) mutable {
                if (!isStarted) {
                    isStarted = true;
                    return _next.async_read_some(buffers, std::move(self));
                }
                if (_isWatching)
                    follow(buffers, bytes);
                if (_comingSince)
                    _comingSince->store(0);
                self.complete(error, bytes);
            },
            token, _next);
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token)
    {
        return _next.async_write_some(buffers, std::forward<Token>(token));
    }

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& error)
    {
        const std::size_t bytes = _next.read_some(buffers, error);
        if (_isWatching)
            follow(buffers, bytes);
        return bytes;
    }

    template <class ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers, boost::system::error_code& error)
    {
        return _next.write_some(buffers, error);
    }

private:
    // A header has two bytes, then 2 or 8 of length, then 4 of mask if masked.
    static constexpr std::size_t kMaxHeaderBytes = 14;

    template <class MutableBuffers>
    void follow(const MutableBuffers& buffers, std::size_t bytes)
    {
        takeEachPart(buffers, bytes, [this](const unsigned char* data, std::size_t size) { return take(data, size); });
    }

    // Takes what belongs to the frame in hand, and answers how much that was.
    std::size_t take(const unsigned char* data, std::size_t size)
    {
        if (_payloadLeft > 0) {
            const std::size_t taken = static_cast<std::size_t>(std::min<uint64_t>(_payloadLeft, size));
            if ((_payloadLeft -= taken) == 0)
                endFrame();
            return taken;
        }
        if (_headerBytes == 0 && _messageSince == 0) {
            const Clock::rep now = Clock::now().time_since_epoch().count();
            const Clock::rep below = _comingSince ? _comingSince->load() : 0;
            _messageSince = below != 0 && below < now ? below : now;
        }
        _header[_headerBytes++] = *data;
        if (_headerBytes < 2 || _headerBytes < headerSize())
            return 1;
        _payloadLeft = payloadSize();
        _isControl = (_header[0] & 0x08) != 0;
        _isFinal = (_header[0] & 0x80) != 0;
        _headerBytes = 0;
        if (_payloadLeft == 0)
            endFrame();
        return 1;
    }

    std::size_t headerSize() const
    {
        const unsigned length = _header[1] & 0x7f;
        return 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + ((_header[1] & 0x80) != 0 ? 4 : 0);
    }

    uint64_t payloadSize() const
    {
        const unsigned length = _header[1] & 0x7f;
        if (length < 126)
            return length;
        uint64_t size = 0;
        for (std::size_t i = 0; i < (length == 126 ? 2u : 8u); ++i)
            size = size << 8 | _header[2 + i];
        return size;
    }

    void endFrame()
    {
        if (_isControl ? !_isInMessage : _isFinal) {
            _isInMessage = false;
            _messageSince = 0;
        } else if (!_isControl) {
            _isInMessage = true;
        }
    }

    Next _next;
    bool _isWatching = false;
    std::array<unsigned char, kMaxHeaderBytes> _header{};
    std::size_t _headerBytes = 0;
    uint64_t _payloadLeft = 0;
    bool _isControl = false;
    bool _isFinal = false;
    bool _isInMessage = false;
    std::atomic<Clock::rep> _messageSince = 0;
    std::atomic<Clock::rep>* _comingSince = nullptr;
};

// The stream under TLS, which follows its records as their bytes arrive: since when the record that is coming in has
// been coming, from the first byte of its header, and since when those that have come whole and have not been read
// above yet were. TLS hands on nothing of a record until it is whole, and a frame watch above it would not see one that
// is sent a byte at a time. It follows the records from the first byte on the socket.
template <class Next>
class RecordWatch {
public:
    using Clock = std::chrono::steady_clock;
    using executor_type = typename Next::executor_type;
    using next_layer_type = Next;
    // What TLS asks of the stream below it, which for a TCP stream is its socket.
    using lowest_layer_type = typename Next::socket_type;

    template <class... Arguments>
    explicit RecordWatch(Arguments&&... arguments) : _next(std::forward<Arguments>(arguments)...)
    {
    }

    executor_type get_executor() noexcept { return _next.get_executor(); }
    Next& next_layer() { return _next; }
    const Next& next_layer() const { return _next; }
    lowest_layer_type& lowest_layer() { return _next.socket(); }
    const lowest_layer_type& lowest_layer() const { return _next.socket(); }

    // The epoch while no record is coming in.
    Clock::time_point recordSince() const { return Clock::time_point(Clock::duration(_recordSince.load())); }
    // For the frame watch above, which takes it back with each read.
    std::atomic<Clock::rep>* wholeSince() { return &_wholeSince; }

    // Until it is told otherwise, each read waits for `beforeRead` first, and fails with the error that it answers, or
    // with what it throws.
    void waitBeforeEachRead(std::function<boost::asio::awaitable<boost::system::error_code>()> beforeRead)
    {
        _beforeRead = std::move(beforeRead);
    }
    // How many more bytes would make the record that is coming in whole, given those that wait to be read below, as
    // many of the first five of them as have come: while its header is not whole among them, as many as would make it
    // whole.
    std::size_t bytesToWholeRecord(const unsigned char* ahead, std::size_t aheadBytes) const
    {
        if (_bodyLeft > 0)
            return _bodyLeft;
        const std::size_t headerLeft = kHeaderBytes - _headerBytes;
        if (aheadBytes < headerLeft)
            return headerLeft;
        std::array<unsigned char, kHeaderBytes> header = _header;
        std::copy(ahead, ahead + headerLeft, header.begin() + static_cast<std::ptrdiff_t>(_headerBytes));
        return headerLeft + (static_cast<std::size_t>(header[3]) << 8 | header[4]);
    }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token)
    {
        enum class Step { Start, Read, Done };
        return boost::asio::async_compose<Token, void(boost::system::error_code, std::size_t)>(
            [this, buffers, step = Step::Start](auto& self, boost::system::error_code error = {},
                                                std::size_t bytes = 0) mutable {
                if (step == Step::Start && _beforeRead) {
                    step = Step::Read;
                    return boost::asio::co_spawn(
                        _next.get_executor(), _beforeRead(),
                        [self = std::move(self)](std::exception_ptr failure, boost::system::error_code error) mutable {
                            self(failure ? codeOf(failure) : error, 0);
                        });
                }
                if (step != Step::Done) {
                    step = Step::Done;
                    if (error)
                        return self.complete(error, 0);
                    return _next.async_read_some(buffers, std::move(self));
                }
                follow(buffers, bytes);
                self.complete(error, bytes);
            },
            token, _next);
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token)
    {
        return _next.async_write_some(buffers, std::forward<Token>(token));
    }

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& error)
    {
        const std::size_t bytes = _next.read_some(buffers, error);
        follow(buffers, bytes);
        return bytes;
    }

    template <class ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers, boost::system::error_code& error)
    {
        return _next.write_some(buffers, error);
    }

private:
    // A record's header: its type, its version in two bytes, and its length in two.
    static constexpr std::size_t kHeaderBytes = 5;

    static boost::system::error_code codeOf(const std::exception_ptr& failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const boost::system::system_error& error) {
            return error.code();
        } catch (...) {
            return make_error_code(boost::asio::error::operation_aborted);
        }
    }

    template <class MutableBuffers>
    void follow(const MutableBuffers& buffers, std::size_t bytes)
    {
        takeEachPart(buffers, bytes, [this](const unsigned char* data, std::size_t size) { return take(data, size); });
    }

    std::size_t take(const unsigned char* data, std::size_t size)
    {
        if (_bodyLeft > 0) {
            const std::size_t taken = std::min(_bodyLeft, size);
            if ((_bodyLeft -= taken) == 0)
                endRecord();
            return taken;
        }
        if (_headerBytes == 0)
            _recordSince = Clock::now().time_since_epoch().count();
        _header[_headerBytes++] = *data;
        if (_headerBytes < kHeaderBytes)
            return 1;
        _headerBytes = 0;
        _bodyLeft = static_cast<std::size_t>(_header[3]) << 8 | _header[4];
        if (_bodyLeft == 0)
            endRecord();
        return 1;
    }

    void endRecord()
    {
        const Clock::rep since = _recordSince.exchange(0);
        if (const Clock::rep whole = _wholeSince.load(); whole == 0 || since < whole)
            _wholeSince = since;
    }

    Next _next;
    std::function<boost::asio::awaitable<boost::system::error_code>()> _beforeRead;
    std::array<unsigned char, kHeaderBytes> _header{};
    std::size_t _headerBytes = 0;
    std::size_t _bodyLeft = 0;
    std::atomic<Clock::rep> _recordSince = 0;
    std::atomic<Clock::rep> _wholeSince = 0;
};

template <class Next>
void teardown(boost::beast::role_type role, FrameWatch<Next>& stream, boost::system::error_code& error)
{
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), error);
}

template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, FrameWatch<Next>& stream, Handler&& handler)
{
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

template <class Next>
void teardown(boost::beast::role_type role, RecordWatch<Next>& stream, boost::system::error_code& error)
{
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), error);
}

template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, RecordWatch<Next>& stream, Handler&& handler)
{
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

} // namespace protocol
