/*
 * Queues requests, sends them over a link that may come and go, and matches answers to them by id.
 * send and subscribe fill _queue, flush transmits what the ordering rules allow, and update opens
 * the link, takes in its news and delivers collected failures. A link goes from Closed to Opening,
 * through Resuming if there is a token, and then to Open. When it drops, requests that can wait go
 * out again on the next link, and the others fail.
 */
#include "platform/cloud/Connection.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace cloud {

using namespace protocol;

namespace {

constexpr Connection::Duration kFirstRetryDelay{50};
// The delay doubles this many times, to a little over three seconds.
constexpr int kMaxRetryDoublings = 6;
constexpr size_t kClientIdLength = 16;
// Ids of ordinary requests start at 1.
constexpr uint64_t kResumeId = 0;

// Sign-ins and relay hellos fail when the link is lost; other requests stay queued for the next
// one.
bool canWaitForLink(const Request& request)
{
    return !request.isSignIn() && !request.is<RelayHello>();
}

bool changesUser(const Request& request)
{
    return request.isSignIn() || request.is<SignOut>();
}

// Picks the code from the error family that the request's caller expects, so a sign-out also gets
// an authentication error.
int networkErrorFor(const Request& request)
{
    if (request.is<RelayHello>())
        return static_cast<int>(RelayError::ConnectionFailed);
    if (changesUser(request))
        return firebase::auth::kAuthErrorNetworkRequestFailed;
    return firebase::database::kErrorNetworkError;
}

} // namespace

// Carries the news of one link over to the main thread. Each link has its own, so nothing stale outlives a link.
class Connection::Inbox final : public LinkObserver {
public:
    struct News {
        enum class Kind { Opened, Message, Closed };
        Kind kind;
        std::string text;
    };

    void onOpened() override { add({News::Kind::Opened, {}}); }
    void onMessage(std::string bytes) override { add({News::Kind::Message, std::move(bytes)}); }
    void onClosed(const std::string& reason) override { add({News::Kind::Closed, reason}); }

    std::vector<News> take()
    {
        // Empties the list under the lock, so the news can be handled without holding it while the
        // link adds more.
        const std::lock_guard lock(_mutex);
        return std::exchange(_news, {});
    }

    bool waitUntil(Clock::time_point deadline)
    {
        std::unique_lock lock(_mutex);
        // Leaves the news in place for take. The predicate returns at once if some is already
        // there and ignores spurious wake-ups.
        return _arrived.wait_until(lock, deadline, [this] { return !_news.empty(); });
    }

private:
    void add(News news)
    {
        const std::lock_guard lock(_mutex);
        _news.push_back(std::move(news));
        _arrived.notify_one();
    }

    std::mutex _mutex;
    std::condition_variable _arrived;
    std::vector<News> _news;
};

Connection::Connection(std::shared_ptr<Transport> transport)
    : _transport(std::move(transport)), _clientId(randomDigits(kClientIdLength))
{
}

Connection::~Connection() = default;

void Connection::send(Request::Body body, Completion completion)
{
    Request request{++_lastId, std::move(body)};
    // The stamp is set once, before queueing, so a write that is sent again after a lost link
    // carries the same one.
    const WriteStamp stamp{_clientId, static_cast<int64_t>(request.id)};
    if (auto* update = std::get_if<Update>(&request.body))
        update->stamp = stamp;
    else if (auto* swap = std::get_if<Swap>(&request.body))
        swap->stamp = stamp;

    // A player is waiting for the outcome, so do not sit out the retry delay.
    if (!canWaitForLink(request))
        _nextAttempt = {};
    enqueue(std::move(request), std::move(completion));
}

void Connection::enqueue(Request request, Completion completion)
{
    _queue.push_back({std::move(request), std::move(completion)});
    flush();
}

// Bypasses the queue: id 0, no completion and no second try. False means that the link is not open
// or the message could not be encoded.
bool Connection::sendNow(Request::Body body)
{
    if (_state != State::Open)
        return false;
    try {
        _link->send(encode(Request{0, std::move(body)}));
        return true;
    } catch (const WireError&) {
        return false;
    }
}

uint64_t Connection::subscribe(Read read, Completion onValue)
{
    // Subscriptions and requests draw ids from one counter, so an id never stands for two
    // different things.
    const uint64_t subscription = ++_lastId;
    _subscriptions[subscription] = {std::move(read), std::move(onValue)};
    requestSubscription(subscription);
    return subscription;
}

void Connection::requestSubscription(uint64_t subscription)
{
    enqueue({subscription, Listen{_subscriptions.at(subscription).read}}, [this, subscription](const Answer& answer) {
        // A failure made by failLater is built without the id, so it is filled in here. The queue
        // entry is erased before its completion runs, so this second onAnswer finds the
        // subscription instead.
        Answer first = answer;
        first.id = subscription;
        onAnswer(first);
    });
}

void Connection::unsubscribe(uint64_t subscription)
{
    _queue.remove_if([subscription](const Pending& pending) { return pending.request.id == subscription; });
    // Without an open link there is nothing to tell the server, since onLinkReady asks only for
    // subscriptions that are still in the map.
    if (_subscriptions.erase(subscription) && _state == State::Open)
        _link->send(encode(Request{subscription, Unlisten{}}));
}

void Connection::useToken(std::string token, std::function<void(const std::string&)> onRefused)
{
    _token = std::move(token);
    _onTokenRefused = std::move(onRefused);
}

void Connection::setPaused(bool isPaused)
{
    // While paused, flush starts only relay hellos and requests that change the user; resuming
    // sends the rest at once.
    _isPaused = isPaused;
    flush();
}

void Connection::setNetworkUp(bool isUp)
{
    _isNetworkUp = isUp;
    // Clears the retry delay, so the link is tried at the next update after the network returns.
    _nextAttempt = {};
    if (!isUp && _state != State::Closed)
        dropLink("the network is down");
}

void Connection::update()
{
    openLinkIfDue();

    // The local copy keeps the inbox alive while its news is handled. Once a piece of news drops
    // the link, _inbox differs and the remaining news of the old link is discarded.
    if (const std::shared_ptr<Inbox> inbox = _inbox) {
        for (const Inbox::News& news : inbox->take()) {
            if (inbox != _inbox)
                break;
            if (news.kind == Inbox::News::Kind::Opened)
                onLinkOpened();
            else if (news.kind == Inbox::News::Kind::Message)
                receive(news.text);
            else
                dropLink(news.text);
        }
    }

    if (!_isNetworkUp)
        failThoseThatCannotWait();
    flush();
    // Completions may send requests that fail in turn. Those failures land in a fresh list and
    // wait for the next update.
    for (const auto& [completion, answer] : std::exchange(_failures, {}))
        completion(answer);
}

bool Connection::settle(Duration timeout)
{
    update();
    if (!isAnswerDue())
        return true;
    const Clock::time_point deadline = Clock::now() + timeout;
    do {
        // Collected failures need no news, only another update, so there is no waiting for them.
        // Without failures an answer is due only while a link exists, so _inbox is not null here.
        if (Clock::now() >= deadline || (_failures.empty() && !_inbox->waitUntil(deadline)))
            return false;
        update();
    } while (isAnswerDue());
    return true;
}

bool Connection::isAnswerDue() const
{
    if (!_failures.empty())
        return true;
    // A retry towards a server that keeps failing may hang for seconds, and is not worth stalling for.
    if (_state == State::Opening)
        return _failedAttempts == 0 ||
               std::any_of(_queue.begin(), _queue.end(), [](const Pending& p) { return !canWaitForLink(p.request); });
    // Requests that are queued but unsent do not count, as a pause or an earlier request may be
    // holding them back.
    return _state == State::Resuming ||
           std::any_of(_queue.begin(), _queue.end(), [](const Pending& pending) { return pending.isSent; });
}

void Connection::openLinkIfDue()
{
    if (_state != State::Closed || !_isNetworkUp || Clock::now() < _nextAttempt)
        return;
    // State and inbox are in place before connect is called, so news that arrives during the call
    // is not lost.
    _state = State::Opening;
    _inbox = std::make_shared<Inbox>();
    _link = _transport->connect(_inbox);
}

void Connection::onLinkOpened()
{
    if (_token.empty())
        return onLinkReady();
    // flush sends nothing before the state is Open, so the queue waits until the server has
    // answered for the token.
    _state = State::Resuming;
    _link->send(encode(Request{kResumeId, Resume{_token}}));
}

void Connection::onResumeAnswered(const Answer& answer)
{
    // A refused token is cleared before the handler hears of it, and the link goes on signed out.
    // Other errors drop the link, to be tried again later.
    if (answer.error == firebase::auth::kAuthErrorInvalidUserToken)
        _onTokenRefused(std::exchange(_token, {}));
    else if (answer.error != 0)
        return dropLink(answer.message);
    onLinkReady();
}

void Connection::onLinkReady()
{
    _state = State::Open;
    _failedAttempts = 0;
    // A new link knows no subscriptions, so each is requested again unless its request is still
    // queued. Failures are only collected meanwhile, so no completion can alter the map during the
    // loop.
    for (const auto& entry : _subscriptions) {
        const auto isItsRequest = [&](const Pending& pending) { return pending.request.id == entry.first; };
        if (std::none_of(_queue.begin(), _queue.end(), isItsRequest))
            requestSubscription(entry.first);
    }
}

void Connection::dropLink(const std::string& reason)
{
    _lastLinkError = reason;
    _link.reset();
    _inbox.reset();
    _state = State::Closed;
    // Waits 50 ms after the first loss, then 100, 200 and so on up to 3200. A link that becomes
    // ready resets the count.
    if (_isNetworkUp)
        _nextAttempt = Clock::now() + kFirstRetryDelay * (1 << std::min(_failedAttempts++, kMaxRetryDoublings));

    // Answers to sent requests can no longer arrive, so they count as unsent and keep their place
    // in the queue.
    for (Pending& pending : _queue)
        pending.isSent = false;
    failThoseThatCannotWait();
    if (const auto relay = _relay.lock())
        relay->onLinkLost();
}

void Connection::receive(const std::string& bytes)
{
    Reply reply;
    try {
        reply = decodeReply(bytes);
    } catch (const WireError& error) {
        return dropLink(std::string("the server sent a malformed message: ") + error.what());
    }

    if (const auto* answer = std::get_if<Answer>(&reply.body)) {
        // Nothing but the resume request is sent in this state, so the answer must belong to it.
        if (_state == State::Resuming)
            onResumeAnswered(*answer);
        else
            onAnswer(*answer);
    } else if (const auto relay = _relay.lock()) {
        relay->onRelayMessage(std::move(reply));
    }
}

void Connection::onAnswer(const Answer& answer)
{
    const auto pending =
        std::find_if(_queue.begin(), _queue.end(), [&](const Pending& p) { return p.request.id == answer.id; });
    if (pending != _queue.end()) {
        // The token changes here, in the order of the queue, so waiting writes go out as the user who made them.
        if (changesUser(pending->request) && (answer.error == 0 || pending->request.is<SignOut>()))
            _token = answer.value.child("token").text();
        // Takes the completion out and erases the entry before the call, so the completion is free
        // to send or unsubscribe.
        const Completion completion = std::move(pending->completion);
        _queue.erase(pending);
        completion(answer);
    } else if (const auto subscription = _subscriptions.find(answer.id); subscription != _subscriptions.end()) {
        // Works on a copy, because the entry may be erased here on an error, or by the callback
        // itself through unsubscribe.
        const Completion onValue = subscription->second.onValue;
        if (answer.error != 0)
            _subscriptions.erase(subscription);
        onValue(answer);
    }
}

void Connection::flush()
{
    if (_state != State::Open)
        return;

    // One write is under way at a time, and a change of user waits until nothing is in flight.
    // With the queue read, write A, write B, read, the first two go out; B waits for A and holds
    // back the last read, which must not overtake it. Entries sent earlier still count towards the
    // limit.
    size_t inFlight = 0;
    bool isWriteUnderWay = false;
    bool isHeldUp = false;
    for (auto next = _queue.begin(); next != _queue.end() && inFlight < kMaxRequestsInFlight;) {
        // Steps on before the entry is handled, because failLater may erase it.
        const auto pending = next++;
        const Request& request = pending->request;
        const bool isWrite = request.isWrite();
        const bool isBarrier = changesUser(request);

        if (!pending->isSent) {
            const bool mustWait =
                isHeldUp || (isWrite && isWriteUnderWay) || (isBarrier && inFlight > 0) || (_isPaused && !isBarrier);
            // A relay hello skips the ordering rules but still passes the filter, if one is set.
            Verdict verdict = Verdict::Delay;
            if (!mustWait || request.is<RelayHello>())
                verdict = _filter ? _filter(request) : Verdict::Send;

            if (verdict == Verdict::Delay) {
                // A delayed read holds up nobody; a delayed write or change of user holds up what
                // follows.
                isHeldUp = isHeldUp || isWrite || isBarrier;
                continue;
            }
            if (verdict == Verdict::Fail) {
                failLater(pending, networkErrorFor(request), "the request was made to fail");
                continue;
            }
            if (!transmit(pending))
                continue;
        }

        // What follows depends on who is signed in afterwards.
        if (isBarrier)
            return;
        ++inFlight;
        isWriteUnderWay = isWriteUnderWay || isWrite;
    }
}

bool Connection::transmit(std::list<Pending>::iterator pending)
{
    try {
        _link->send(encode(pending->request));
        pending->isSent = true;
        return true;
    } catch (const WireError& error) {
        // Sending the same request again would fail the same way, so it alone is failed and the
        // link stays up.
        const int code = changesUser(pending->request) ? int{firebase::auth::kAuthErrorInvalidCredential}
                                                       : int{firebase::database::kErrorTooLarge};
        failLater(pending, code, error.what());
        return false;
    }
}

void Connection::failLater(std::list<Pending>::iterator pending, int error, std::string message)
{
    // The completion does not run here, since callers are walking the queue and it could change
    // it; update runs it later. The iterator is invalid afterwards.
    _failures.emplace_back(std::move(pending->completion), Answer::failure(error, std::move(message)));
    _queue.erase(pending);
}

void Connection::failThoseThatCannotWait()
{
    for (auto next = _queue.begin(); next != _queue.end();) {
        const auto pending = next++;
        if (!canWaitForLink(pending->request))
            failLater(pending, networkErrorFor(pending->request), "the service is out of reach: " + _lastLinkError);
    }
}

} // namespace cloud
