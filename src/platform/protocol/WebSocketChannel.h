#pragma once

// Heavy: only the two ends of the socket include this.

#include "platform/protocol/FrameWatch.h"
#include "platform/protocol/Limits.h"

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace protocol {

// Both ends ask for this in the handshake, so that a change of the wire form is refused rather than misread.
constexpr const char* kSubprotocol = "vexlo.1";

// The bodies that the queues of many channels hold, for a total that counts each once however many messages hold it,
// as the process holds it once. A body of fewer than kMinBytesOfCopyCountedOnce counts whole for each message, as its
// share would cost more than it saves. Safe on any thread.
class SharedBodies {
public:
    // What a total gains as one more message holds the body: all of it for its first holder, else nothing.
    size_t hold(const std::string& body)
    {
        if (body.size() < kMinBytesOfCopyCountedOnce)
            return body.size();
        const std::lock_guard lock(_mutex);
        return _holders[&body]++ == 0 ? body.size() : 0;
    }
    // What it loses as a message that held the body lets go of it: all of it for the last, else nothing.
    size_t letGo(const std::string& body)
    {
        if (body.size() < kMinBytesOfCopyCountedOnce)
            return body.size();
        const std::lock_guard lock(_mutex);
        const auto holders = _holders.find(&body);
        if (holders == _holders.end() || --holders->second > 0)
            return 0;
        _holders.erase(holders);
        return body.size();
    }

private:
    std::mutex _mutex;
    std::unordered_map<const std::string*, size_t> _holders;
};

// The WebSocket under one link, plain or over TLS, as the client and the server both use it: whole binary messages,
// a bounded queue of those to send, and pings that find out a dead peer. It lives on the one thread of its
// io_context; only `send` and `abort` may be called from others.
template <bool IsSecure>
class WebSocketChannel : public std::enable_shared_from_this<WebSocketChannel<IsSecure>> {
public:
    using Tcp = boost::beast::tcp_stream;
    // TLS, or the plain TCP stream.
    using Lower = std::conditional_t<IsSecure, boost::asio::ssl::stream<RecordWatch<Tcp>>, Tcp>;
    using Stream = boost::beast::websocket::stream<FrameWatch<Lower>, false>;

    using Clock = std::chrono::steady_clock;

    template <class... Arguments>
    explicit WebSocketChannel(Arguments&&... arguments)
        : _stream(std::forward<Arguments>(arguments)...), _executor(_stream.get_executor())
    {
    }

    ~WebSocketChannel()
    {
        if (_groupBytes)
            *_groupBytes -= _partialBytes + _queuedBytes;
        if (!_sharedQueuedBytes)
            return;
        *_sharedQueuedBytes -= _partialBytes;
        for (const Message& message : _outgoing)
            *_sharedQueuedBytes -= sharedSizeOf(message, false);
    }

    // Before the first `send`: a count of bytes that this channel adds to, with others: those queued to be sent, and
    // those of a message that has begun to come in. `onIncoming` is called when what has come of one grows. A body that
    // messages of several channels share counts once in it where they count it in `bodies`, and whole for each message
    // otherwise; each channel's own queue counts it whole for each, as it has it all to send. `group`, if given, is a
    // count of a few channels that adds what each holds as its own counts it, each body whole.
    void shareQueuedBytes(std::shared_ptr<std::atomic<size_t>> total, std::function<void()> onIncoming = {},
                          std::shared_ptr<SharedBodies> bodies = {}, std::shared_ptr<std::atomic<size_t>> group = {})
    {
        _sharedQueuedBytes = std::move(total);
        _onIncoming = std::move(onIncoming);
        _sharedBodies = std::move(bodies);
        _groupBytes = std::move(group);
    }
    size_t queuedBytes() const { return _queuedBytes; }
    // Since when the message at the front of the queue has waited to be written; the epoch when none waits.
    Clock::time_point waitingSince() const { return Clock::time_point(Clock::duration(_waitingSince.load())); }

    Stream& stream() { return _stream; }
    // Where the handshakes below the WebSocket's own run.
    Lower& lower() { return _stream.next_layer().next_layer(); }
    Tcp& tcp() { return boost::beast::get_lowest_layer(_stream); }

    // Between the lower handshakes and the WebSocket's own.
    void configure(size_t maxIncomingBytes)
    {
        tcp().expires_never();
        tcp().socket().set_option(boost::asio::ip::tcp::no_delay(true));
        _stream.set_option(boost::beast::websocket::stream_base::timeout{kHandshakeTimeout, kSilenceTimeout, true});
        _stream.read_message_max(maxIncomingBytes);
        _stream.binary(true);
        _stream.auto_fragment(false);
    }

    // Ends by throwing, when the socket does. A message is read as it comes, so that how much of it has come, and since
    // when, can be told meanwhile. Given `awaitTurn`, a message that has come whole waits for it, still counted as
    // coming in, before it is handed on, and the next is read only after. What the buffer holds is counted as it holds
    // it: it is grown here before a read waits in it, rather than by the read once it has been counted, and between
    // messages it is kept small.
    boost::asio::awaitable<void> receiveAll(std::function<void(std::string_view)> onMessage,
                                            std::function<boost::asio::awaitable<void>()> awaitTurn = {})
    {
        boost::beast::flat_buffer buffer;
        for (;;) {
            // A read asks for room for what it may read, up to its bound, and where there is less would grow the
            // buffer to at least twice what it holds once it has been counted; it is grown here instead, as much, so
            // that it is counted as it holds. The bound grows with what has come, so that a few bytes that announce a
            // large message hold little.
            const size_t bound = std::clamp(buffer.size(), kFirstReadBytes, kMaxReadBytes);
            if (const size_t room = std::min(_stream.read_size_hint(buffer), bound);
                buffer.capacity() - buffer.size() < room)
                buffer.reserve(buffer.size() + std::max(room, buffer.size() / 2));
            holdPartial(buffer.capacity());
            co_await _stream.async_read_some(buffer, bound, boost::asio::use_awaitable);
            if (!_stream.is_message_done())
                continue;
            if (awaitTurn) {
                holdPartial(buffer.capacity());
                co_await awaitTurn();
            }
            onMessage({static_cast<const char*>(buffer.data().data()), buffer.size()});
            buffer.clear();
            if (buffer.capacity() > kMaxKeptBufferBytes)
                buffer.shrink_to_fit();
        }
    }

    // After the WebSocket's handshake: from then on, since when the message that is coming in has been coming, from
    // the first byte of its first frame, header included; the epoch while none is. And what the buffer for what comes
    // in holds: of a message that is coming in, and at most a few KB between messages.
    void watchFrames()
    {
        if constexpr (IsSecure)
            _stream.next_layer().watch(lower().next_layer().wholeSince());
        else
            _stream.next_layer().watch();
    }
    // Over TLS, also from the first byte of a record that has not yet given a whole frame.
    Clock::time_point messageSince() const
    {
        const Clock::time_point frame = _stream.next_layer().messageSince();
        if constexpr (IsSecure) {
            const Clock::time_point record = _stream.next_layer().next_layer().next_layer().recordSince();
            if (record != Clock::time_point{} && (frame == Clock::time_point{} || record < frame))
                return record;
        }
        return frame;
    }
    size_t partialBytes() const { return _partialBytes; }

    void send(std::string bytes) { send(std::move(bytes), nullptr); }

    // A message of its own head and a body that many messages, on this link or others, may share: the body is kept
    // once however many queues hold it.
    void send(std::string head, std::shared_ptr<const std::string> body)
    {
        Message message{std::move(head), std::move(body)};
        const size_t size = message.size();
        if (_queuedBytes + size > kMaxLinkQueuedBytes)
            return abort("it does not take in what it is sent");
        _queuedBytes += size;
        if (_groupBytes)
            *_groupBytes += size;
        if (_sharedQueuedBytes)
            *_sharedQueuedBytes += sharedSizeOf(message, true);
        boost::asio::post(_executor, [self = this->shared_from_this(), message = std::move(message)]() mutable {
            self->_outgoing.push_back(std::move(message));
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
    void holdPartial(size_t bytes)
    {
        const size_t before = _partialBytes.exchange(bytes);
        if (_groupBytes) {
            *_groupBytes += bytes;
            *_groupBytes -= before;
        }
        if (!_sharedQueuedBytes)
            return;
        *_sharedQueuedBytes += bytes;
        *_sharedQueuedBytes -= before;
        if (bytes > before && _onIncoming)
            _onIncoming();
    }

    struct Message {
        std::string head;
        std::shared_ptr<const std::string> body;

        size_t size() const { return head.size() + (body ? body->size() : 0) + sizeof(Message); }
    };

    // What the message counts for in the shared total, as it is queued or as it goes.
    size_t sharedSizeOf(const Message& message, bool isQueued) const
    {
        if (!message.body || !_sharedBodies)
            return message.size();
        const size_t ofBody = isQueued ? _sharedBodies->hold(*message.body) : _sharedBodies->letGo(*message.body);
        return message.size() - message.body->size() + ofBody;
    }

    void writeNext()
    {
        const auto onWritten = [self = this->shared_from_this()](boost::system::error_code error, size_t) {
            if (error)
                return self->abort(error.message());
            const Message& message = self->_outgoing.front();
            self->_queuedBytes -= message.size();
            if (self->_groupBytes)
                *self->_groupBytes -= message.size();
            if (self->_sharedQueuedBytes)
                *self->_sharedQueuedBytes -= self->sharedSizeOf(message, false);
            self->_outgoing.pop_front();
            self->_waitingSince = self->_outgoing.empty() ? 0 : Clock::now().time_since_epoch().count();
            if (!self->_outgoing.empty())
                self->writeNext();
        };
        const Message& message = _outgoing.front();
        const std::array<boost::asio::const_buffer, 2> pieces{boost::asio::buffer(message.head),
                                                              message.body ? boost::asio::buffer(*message.body)
                                                                           : boost::asio::const_buffer()};
        _stream.async_write(pieces, onWritten);
    }

    Stream _stream;
    const boost::asio::any_io_executor _executor;
    std::deque<Message> _outgoing;
    std::atomic<size_t> _queuedBytes = 0;
    std::shared_ptr<std::atomic<size_t>> _sharedQueuedBytes;
    std::shared_ptr<SharedBodies> _sharedBodies;
    std::shared_ptr<std::atomic<size_t>> _groupBytes;
    std::function<void()> _onIncoming;
    std::atomic<Clock::rep> _waitingSince = 0;
    std::atomic<size_t> _partialBytes = 0;
    std::string _abortReason;
};

} // namespace protocol
