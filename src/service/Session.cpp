#include "service/Session.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Wire.h"

#include <numeric>

namespace service {

using namespace protocol;

namespace {

// Both leave room above what a well-behaved client has open.
constexpr size_t kMaxOpenRequests = kMaxRequestsInFlight + kMaxListeners;
constexpr size_t kMaxOpenBytes = 4 * kMaxRequestBytes;

// Above so many values, an answer is encoded by the encoder.
constexpr size_t kLargeAnswerValues = 2'000;

size_t countValues(const firebase::Variant& value, size_t limit)
{
    if (!value.is_map())
        return 1;
    size_t count = 0;
    for (const auto& [key, child] : value.map()) {
        if ((count += countValues(child, limit - std::min(count, limit))) > limit)
            break;
    }
    return count;
}

} // namespace

AnswerEncoder::AnswerEncoder()
    : _thread([this] {
          for (;;) {
              std::function<void()> task;
              {
                  std::unique_lock lock(_mutex);
                  _wakeUp.wait(lock, [this] { return _isStopping || !_turns.empty(); });
                  if (_turns.empty())
                      return;
                  const std::string owner = std::move(_turns.front());
                  _turns.pop_front();
                  const auto queue = _tasks.find(owner);
                  task = std::move(queue->second.front());
                  queue->second.pop_front();
                  if (queue->second.empty())
                      _tasks.erase(queue);
                  else
                      _turns.push_back(owner);
              }
              task();
          }
      })
{
}

void AnswerEncoder::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _isStopping = true;
    }
    _wakeUp.notify_one();
    if (_thread.joinable())
        _thread.join();
}

void AnswerEncoder::post(std::function<void()> task, const std::string& owner)
{
    {
        const std::lock_guard lock(_mutex);
        if (!_isStopping) {
            std::deque<std::function<void()>>& queue = _tasks[owner];
            if (queue.empty())
                _turns.push_back(owner);
            queue.push_back(std::move(task));
            task = nullptr;
        }
    }
    if (task)
        return task();
    _wakeUp.notify_one();
}

std::string Session::uid() const
{
    const std::lock_guard lock(_mutex);
    return _uid;
}

std::string Session::tokenDigest() const
{
    const std::lock_guard lock(_mutex);
    return _tokenDigest;
}

void Session::setUser(std::string uid, std::string tokenDigest)
{
    const std::lock_guard lock(_mutex);
    if (uid.empty() && !_uid.empty())
        _strangerSince = std::chrono::steady_clock::now();
    else if (!uid.empty())
        _strangerSince.reset();
    _uid = std::move(uid);
    _tokenDigest = std::move(tokenDigest);
}

std::optional<std::chrono::steady_clock::time_point> Session::strangerSince() const
{
    const std::lock_guard lock(_mutex);
    return _strangerSince;
}

bool Session::admit(size_t bytes)
{
    const std::lock_guard lock(_mutex);
    _openRequestBytes.push_back(bytes);
    return _openRequestBytes.size() <= kMaxOpenRequests &&
           std::accumulate(_openRequestBytes.begin(), _openRequestBytes.end(), size_t{0}) <= kMaxOpenBytes;
}

void Session::answer(uint64_t id, Answer answer)
{
    forgetOpenRequest();
    if (!_encoder || !isLarge(answer))
        return notify(id, std::move(answer));
    const SlotPtr slot = reserve(0);
    _encoder->post(
        [self = shared_from_this(), slot, id, answer = std::move(answer)]() mutable {
            self->fillWithAnswer(slot, id, encodeWithoutId(std::move(answer)));
        },
        uid());
}

bool Session::isLarge(const Answer& answer)
{
    return countValues(answer.value, kLargeAnswerValues) > kLargeAnswerValues;
}

Session::SlotPtr Session::reserve(size_t heldBytes)
{
    auto slot = std::make_shared<Slot>(Slot{{}, false, heldBytes});
    _heldAnswerBytes += heldBytes;
    const std::lock_guard lock(_sendMutex);
    _slots.push_back(slot);
    return slot;
}

Session::SlotPtr Session::reserveAnswer()
{
    forgetOpenRequest();
    return reserve(0);
}

void Session::fill(const SlotPtr& slot, std::string bytes)
{
    std::unique_lock lock(_sendMutex);
    slot->bytes = std::move(bytes);
    slot->isFilled = true;
    sendReady(lock);
}

void Session::fillWithAnswer(const SlotPtr& slot, uint64_t id, const std::string& withoutId)
{
    static const size_t kEmptyTailBytes = encodeWithoutId({}).size();
    std::string bytes = encode({Answer{id, 0, {}, {}}});
    bytes.resize(bytes.size() - kEmptyTailBytes);
    fill(slot, _isClosed ? std::string() : bytes + withoutId);
}

// One thread at a time sends, and not while it holds the lock: the peer may hand in the next request on the spot.
void Session::sendReady(std::unique_lock<std::mutex>& lock)
{
    if (_isSending)
        return;
    _isSending = true;
    for (;;) {
        std::vector<SlotPtr> ready;
        while (!_slots.empty() && _slots.front()->isFilled) {
            ready.push_back(std::move(_slots.front()));
            _slots.pop_front();
        }
        if (ready.empty())
            break;
        lock.unlock();
        const auto peer = _peer.lock();
        for (const SlotPtr& slot : ready) {
            _heldAnswerBytes -= slot->heldBytes;
            if (peer && !_isClosed && !slot->bytes.empty())
                peer->send(std::move(slot->bytes));
        }
        lock.lock();
    }
    _isSending = false;
}

void Session::forgetOpenRequest()
{
    // Answers come nearly in the order of their requests, which is close enough for a bound.
    const std::lock_guard lock(_mutex);
    if (!_openRequestBytes.empty())
        _openRequestBytes.erase(_openRequestBytes.begin());
}

size_t Session::bytesInFlight() const
{
    size_t bytes = _heldAnswerBytes;
    if (const auto peer = _peer.lock())
        bytes += peer->queuedBytes() + peer->partialBytes();
    const std::lock_guard lock(_mutex);
    return std::accumulate(_openRequestBytes.begin(), _openRequestBytes.end(), bytes);
}

bool Session::isFull()
{
    if (bytesInFlight() <= kMaxLinkBytesInFlight)
        return false;
    if (const auto peer = _peer.lock()) {
        const auto since = peer->waitingSince();
        if (since != std::chrono::steady_clock::time_point{} &&
            std::chrono::steady_clock::now() - since > kMaxSendStall)
            hangUp("it does not take in what it is sent");
    }
    return true;
}

void Session::notify(uint64_t id, Answer answer)
{
    // Nobody would read it.
    if (_isClosed)
        return;
    answer.id = id;
    try {
        send({std::move(answer)});
    } catch (const WireError& error) {
        send({Answer{id, firebase::database::kErrorTooLarge, error.what(), {}}});
    }
}

std::string Session::encodeWithoutId(Answer answer)
{
    // An answer begins with the index of its kind and then its id, which takes a byte when it is 0.
    constexpr size_t kHeaderBytes = 2;
    answer.id = 0;
    try {
        return encode({std::move(answer)}).substr(kHeaderBytes);
    } catch (const WireError& error) {
        return encode({Answer{0, firebase::database::kErrorTooLarge, error.what(), {}}}).substr(kHeaderBytes);
    }
}

void Session::send(const Reply& reply)
{
    sendEncoded(encode(reply));
}

void Session::sendEncoded(std::string bytes)
{
    std::unique_lock lock(_sendMutex);
    if (!_slots.empty() || _isSending) {
        _slots.push_back(std::make_shared<Slot>(Slot{std::move(bytes), true, 0}));
        return sendReady(lock);
    }
    // The usual case: nothing waits before it.
    _isSending = true;
    lock.unlock();
    if (const auto peer = _peer.lock(); peer && !_isClosed)
        peer->send(std::move(bytes));
    lock.lock();
    _isSending = false;
    sendReady(lock);
}

void Session::hangUp(const std::string& reason)
{
    if (const auto peer = _peer.lock(); !_isClosed.exchange(true) && peer)
        peer->hangUp(reason);
}

int Session::endSignIn(bool hasFailed)
{
    _isSigningIn = false;
    return _failedSignIns += hasFailed ? 1 : 0;
}

} // namespace service
