#pragma once

// Heavy: only the two ends of the socket include this.

#include "platform/protocol/FrameWatch.h"
#include "platform/protocol/Limits.h"

#include <utility>

#include <boost/asio/bind_allocator.hpp>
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
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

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

// Memory for the operations of a thread's writes, which are larger than what Asio keeps of its own for reuse: a few
// blocks are kept by the thread that lets go of them, so that a write in the steady state costs no allocation. A block
// freed on another thread than took it is kept there.
template <class T = void>
class WriteMemory {
public:
    using value_type = T;

    WriteMemory() = default;
    template <class U>
    WriteMemory(const WriteMemory<U>&) noexcept // NOLINT(google-explicit-constructor): allocators convert.
    {
    }

    T* allocate(size_t count)
    {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return std::allocator<T>().allocate(count);
        else
            return static_cast<T*>(Blocks::take(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count)
    {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            std::allocator<T>().deallocate(pointer, count);
        else
            Blocks::give(pointer, count * sizeof(T));
    }

    template <class U>
    bool operator==(const WriteMemory<U>&) const noexcept
    {
        return true;
    }

private:
    // A block holds the operation of one write; a larger one is allocated and freed as it comes.
    struct Blocks {
        static constexpr size_t kBytes = 4096;
        static constexpr size_t kKept = 16;

        ~Blocks()
        {
            for (size_t block = 0; block < count; ++block)
                ::operator delete(kept[block]);
        }

        static Blocks& ofThread()
        {
            thread_local Blocks blocks;
            return blocks;
        }
        static void* take(size_t bytes)
        {
            Blocks& blocks = ofThread();
            if (bytes > kBytes)
                return ::operator new(bytes);
            return blocks.count > 0 ? blocks.kept[--blocks.count] : ::operator new(kBytes);
        }
        static void give(void* pointer, size_t bytes)
        {
            Blocks& blocks = ofThread();
            if (bytes <= kBytes && blocks.count < kKept)
                blocks.kept[blocks.count++] = pointer;
            else
                ::operator delete(pointer);
        }

        std::array<void*, kKept> kept{};
        size_t count = 0;
    };
};

// A message on its way to a channel: its own head, and a body that many messages may share.
struct OutgoingMessage {
    std::string head;
    std::shared_ptr<const std::string> body;

    size_t size() const { return head.size() + (body ? body->size() : 0) + sizeof(OutgoingMessage); }
};

// The messages that other threads, or the thread itself, send on the channels of one thread, handed to them in one
// handler of that thread for all that came meanwhile: the thread is woken once for a batch of answers rather than once
// for each, and a message costs no allocation on its way. The messages of each channel keep their order. A handler
// hands on at most kMaxMessagesHandedAtOnce, and the rest wait behind what the thread has to do meanwhile. Safe on any
// thread.
class SendInbox : public std::enable_shared_from_this<SendInbox> {
public:
    // A channel of the thread, which takes its messages there.
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual void take(OutgoingMessage message) = 0;
    };

    static constexpr size_t kMaxMessagesHandedAtOnce = 256;

    explicit SendInbox(boost::asio::any_io_executor executor) : _executor(std::move(executor)) {}

    void push(std::shared_ptr<Receiver> receiver, OutgoingMessage message)
    {
        bool isHandOnDue = false;
        {
            const std::lock_guard lock(_mutex);
            _waiting.push_back({std::move(receiver), std::move(message)});
            isHandOnDue = !std::exchange(_isHandOnDue, true);
        }
        if (isHandOnDue)
            boost::asio::post(_executor, [self = shared_from_this()] { self->handOn(); });
    }

private:
    struct Waiting {
        std::shared_ptr<Receiver> receiver;
        OutgoingMessage message;
    };

    // On the thread.
    void handOn()
    {
        // Lists that grew past this for a burst are not kept at that size.
        constexpr size_t kMostKept = 4 * kMaxMessagesHandedAtOnce;
        bool isMoreDue = false;
        {
            const std::lock_guard lock(_mutex);
            const auto first = _waiting.begin() + static_cast<std::ptrdiff_t>(_handedOn);
            if (_waiting.size() - _handedOn <= kMaxMessagesHandedAtOnce) {
                if (_handedOn == 0) {
                    std::swap(_waiting, _handing);
                } else {
                    std::move(first, _waiting.end(), std::back_inserter(_handing));
                    _waiting.clear();
                    _handedOn = 0;
                    if (_waiting.capacity() > kMostKept)
                        _waiting.shrink_to_fit();
                }
                _isHandOnDue = false;
            } else {
                // A long backlog is not moved up each time a batch leaves its front, only once as much has left as
                // still waits, so that each message is moved at most about once more however long the backlog, and
                // those who push wait on the lock no longer for it.
                std::move(first, first + kMaxMessagesHandedAtOnce, std::back_inserter(_handing));
                _handedOn += kMaxMessagesHandedAtOnce;
                if (2 * _handedOn >= _waiting.size()) {
                    _waiting.erase(_waiting.begin(), _waiting.begin() + static_cast<std::ptrdiff_t>(_handedOn));
                    _handedOn = 0;
                }
                isMoreDue = true;
            }
        }
        // A message pushed meanwhile comes in a later handler, behind these.
        if (isMoreDue)
            boost::asio::post(_executor, [self = shared_from_this()] { self->handOn(); });
        for (Waiting& waiting : _handing)
            waiting.receiver->take(std::move(waiting.message));
        _handing.clear();
        if (_handing.capacity() > kMostKept)
            _handing.shrink_to_fit();
    }

    const boost::asio::any_io_executor _executor;
    std::mutex _mutex;
    std::vector<Waiting> _waiting;
    // How many at the front of `_waiting` have been handed on already.
    size_t _handedOn = 0;
    bool _isHandOnDue = false;
    // On the thread only: those being handed on.
    std::vector<Waiting> _handing;
};

// The WebSocket under one link, plain or over TLS, as the client and the server both use it: whole binary messages,
// a bounded queue of those to send, and pings that find out a dead peer. It lives on the one thread of its
// io_context; only `send` and `abort` may be called from others.
template <bool IsSecure>
class WebSocketChannel : public SendInbox::Receiver, public std::enable_shared_from_this<WebSocketChannel<IsSecure>> {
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
    // Before the first `send`: the messages are handed to the channel through the inbox of its thread.
    void sendThrough(std::weak_ptr<SendInbox> inbox) { _inbox = std::move(inbox); }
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
        if (const auto inbox = _inbox.lock())
            return inbox->push(this->shared_from_this(), std::move(message));
        boost::asio::post(_executor, [self = this->shared_from_this(), message = std::move(message)]() mutable {
            self->take(std::move(message));
        });
    }

    // On the channel's thread.
    void take(OutgoingMessage message) override
    {
        _outgoing.push_back(std::move(message));
        if (_outgoing.size() == 1) {
            _waitingSince = Clock::now().time_since_epoch().count();
            writeNext();
        }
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

    using Message = OutgoingMessage;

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
        _stream.async_write(pieces, boost::asio::bind_allocator(WriteMemory<>(), onWritten));
    }

    Stream _stream;
    const boost::asio::any_io_executor _executor;
    std::deque<Message> _outgoing;
    std::weak_ptr<SendInbox> _inbox;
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
