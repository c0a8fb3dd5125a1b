#pragma once

// Heavy: only the two ends of the socket include this.

#include "platform/protocol/Limits.h"

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace protocol {

// Both ends ask for this in the handshake, so that a change of the wire form is refused rather than misread.
constexpr const char* kSubprotocol = "vexlo.1";
constexpr std::chrono::seconds kHandshakeTimeout{10};

// The WebSocket under one link, plain or over TLS, as the client and the server both use it: whole binary messages,
// a bounded queue of those to send, and pings that find out a dead peer. It lives on the one thread of its
// io_context; only `send` and `abort` may be called from others.
template <bool IsSecure>
class WebSocketChannel : public std::enable_shared_from_this<WebSocketChannel<IsSecure>> {
public:
    using Tcp = boost::beast::tcp_stream;
    using Stream =
        boost::beast::websocket::stream<std::conditional_t<IsSecure, boost::asio::ssl::stream<Tcp>, Tcp>, false>;

    using Clock = std::chrono::steady_clock;

    template <class... Arguments>
    explicit WebSocketChannel(Arguments&&... arguments)
        : _stream(std::forward<Arguments>(arguments)...), _executor(_stream.get_executor())
    {
    }

    ~WebSocketChannel()
    {
        if (_sharedQueuedBytes)
            *_sharedQueuedBytes -= _queuedBytes;
    }

    // Before the first `send`: a count of queued bytes that this channel adds to, with others.
    void shareQueuedBytes(std::shared_ptr<std::atomic<size_t>> total) { _sharedQueuedBytes = std::move(total); }
    size_t queuedBytes() const { return _queuedBytes; }
    // Since when the message at the front of the queue has waited to be written; the epoch when none waits.
    Clock::time_point waitingSince() const { return Clock::time_point(Clock::duration(_waitingSince.load())); }

    Stream& stream() { return _stream; }
    Tcp& tcp() { return boost::beast::get_lowest_layer(_stream); }

    // Between the lower handshakes and the WebSocket's own.
    void configure(size_t maxIncomingBytes)
    {
        constexpr std::chrono::seconds kSilenceTimeout{20};
        tcp().expires_never();
        tcp().socket().set_option(boost::asio::ip::tcp::no_delay(true));
        _stream.set_option(boost::beast::websocket::stream_base::timeout{kHandshakeTimeout, kSilenceTimeout, true});
        _stream.read_message_max(maxIncomingBytes);
        _stream.binary(true);
        _stream.auto_fragment(false);
    }

    // Ends by throwing, when the socket does. A message is read as it comes, so that how much of it has come, and since
    // when, can be told meanwhile.
    boost::asio::awaitable<void> receiveAll(std::function<void(std::string_view)> onMessage)
    {
        constexpr size_t kKeptBufferBytes = 16 * 1024;
        constexpr size_t kReadBytes = 64 * 1024;
        boost::beast::flat_buffer buffer;
        for (;;) {
            co_await _stream.async_read_some(buffer, kReadBytes, boost::asio::use_awaitable);
            if (_messageSince == 0)
                _messageSince = Clock::now().time_since_epoch().count();
            _partialBytes = buffer.size();
            if (!_stream.is_message_done())
                continue;
            _messageSince = 0;
            _partialBytes = 0;
            onMessage({static_cast<const char*>(buffer.data().data()), buffer.size()});
            buffer.clear();
            if (buffer.capacity() > kKeptBufferBytes)
                buffer.shrink_to_fit();
        }
    }

    // Since when the message that is coming in has been coming; the epoch while none is. And how much of it has come.
    Clock::time_point messageSince() const { return Clock::time_point(Clock::duration(_messageSince.load())); }
    size_t partialBytes() const { return _partialBytes; }

    void send(std::string bytes)
    {
        const size_t size = bytes.size() + sizeof bytes;
        if (_queuedBytes + size > kMaxQueuedBytes)
            return abort("it does not take in what it is sent");
        _queuedBytes += size;
        if (_sharedQueuedBytes)
            *_sharedQueuedBytes += size;
        boost::asio::post(_executor, [self = this->shared_from_this(), bytes = std::move(bytes)]() mutable {
            self->_outgoing.push_back(std::move(bytes));
            if (self->_outgoing.size() == 1) {
                self->_waitingSince = Clock::now().time_since_epoch().count();
                self->writeNext();
            }
        });
    }

    // Closes the socket, which ends whatever is under way with an error.
    void abort(std::string reason)
    {
        boost::asio::post(_executor, [self = this->shared_from_this(), reason = std::move(reason)] {
            if (self->_abortReason.empty())
                self->_abortReason = reason;
            self->tcp().close();
        });
    }

    bool isAborted() const { return !_abortReason.empty(); }

    // Why the channel ended, given the error that ended it.
    std::string explain(const boost::system::system_error& error) const
    {
        return isAborted() ? _abortReason : error.code().message();
    }

private:
    static constexpr size_t kMaxQueuedBytes = 2 * kMaxReplyBytes;

    void writeNext()
    {
        const auto onWritten = [self = this->shared_from_this()](boost::system::error_code error, size_t) {
            if (error)
                return self->abort(error.message());
            const size_t size = self->_outgoing.front().size() + sizeof(std::string);
            self->_queuedBytes -= size;
            if (self->_sharedQueuedBytes)
                *self->_sharedQueuedBytes -= size;
            self->_outgoing.pop_front();
            self->_waitingSince = self->_outgoing.empty() ? 0 : Clock::now().time_since_epoch().count();
            if (!self->_outgoing.empty())
                self->writeNext();
        };
        _stream.async_write(boost::asio::buffer(_outgoing.front()), onWritten);
    }

    Stream _stream;
    const boost::asio::any_io_executor _executor;
    std::deque<std::string> _outgoing;
    std::atomic<size_t> _queuedBytes = 0;
    std::shared_ptr<std::atomic<size_t>> _sharedQueuedBytes;
    std::atomic<Clock::rep> _waitingSince = 0;
    std::atomic<Clock::rep> _messageSince = 0;
    std::atomic<size_t> _partialBytes = 0;
    std::string _abortReason;
};

} // namespace protocol
