#pragma once

#include "platform/protocol/Messages.h"
#include "platform/protocol/Transport.h"

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace cloud {

// Hears the messages of the relay, which are not answers to requests.
class RelayObserver {
public:
    virtual ~RelayObserver() = default;

    virtual void onRelayMessage(protocol::Reply message) = 0;
    virtual void onLinkLost() = 0;
};

// The client's line to the service. It sends requests in order, keeps each until it is answered, and after a lost
// link reconnects, signs in again with its token and sends the unanswered ones again; the stamp on a write keeps it
// from being applied twice. Sign-ins and the relay do not wait for a link to come back: they fail.
// Completions are called inside update() only.
class Connection {
public:
    using Completion = std::function<void(const protocol::Answer&)>;
    using Duration = std::chrono::milliseconds;

    // What a test wants done with a request. A delayed one is asked about again at every update; a delayed write
    // holds up what follows it, a delayed read does not.
    enum class Verdict { Send, Delay, Fail };
    using Filter = std::function<Verdict(const protocol::Request&)>;

    explicit Connection(std::shared_ptr<protocol::Transport> transport);
    ~Connection();

    void send(protocol::Request::Body body, Completion completion);
    // For the relay's stream: sends at once and only once. False when there is no link, or it is too large.
    bool sendNow(protocol::Request::Body body);

    // `onValue` hears every value, or one error that ends the subscription.
    uint64_t subscribe(protocol::Read read, Completion onValue);
    void unsubscribe(uint64_t subscription);

    // The token of an earlier run. `onRefused` is told if the service ever disowns this token or a later one.
    void useToken(std::string token, std::function<void(const std::string& token)> onRefused);
    void setRelayObserver(std::weak_ptr<RelayObserver> observer) { _relay = std::move(observer); }

    // Holds back database requests, and keeps the link.
    void setPaused(bool isPaused);
    // Acts as if the cable were pulled or put back.
    void setNetworkUp(bool isUp);
    void setFilter(Filter filter) { _filter = std::move(filter); }

    void update();
    // Updates until no answer is due any more. Requests that are held back, or have no link to travel on, are not
    // waited for. False when the time ran out.
    bool settle(Duration timeout);

    bool isConnected() const { return _state == State::Open; }
    // Requests that have not been answered, whether sent or held back.
    size_t unansweredCount() const { return _queue.size(); }
    // Why the last link failed or ended.
    const std::string& lastLinkError() const { return _lastLinkError; }

private:
    class Inbox;
    using Clock = std::chrono::steady_clock;

    enum class State { Closed, Opening, Resuming, Open };

    struct Pending {
        protocol::Request request;
        Completion completion;
        bool isSent = false;
    };

    struct Subscription {
        protocol::Read read;
        Completion onValue;
    };

    void openLinkIfDue();
    void onLinkOpened();
    void onResumeAnswered(const protocol::Answer& answer);
    void onLinkReady();
    void dropLink(const std::string& reason);
    void receive(const std::string& bytes);
    void onAnswer(const protocol::Answer& answer);

    void enqueue(protocol::Request request, Completion completion);
    void requestSubscription(uint64_t subscription);
    void flush();
    bool transmit(std::list<Pending>::iterator pending);
    void failLater(std::list<Pending>::iterator pending, int error, std::string message);
    void failThoseThatCannotWait();
    bool isAnswerDue() const;

    std::shared_ptr<protocol::Transport> _transport;
    std::shared_ptr<Inbox> _inbox;
    std::unique_ptr<protocol::Link> _link;
    State _state = State::Closed;
    bool _isPaused = false;
    bool _isNetworkUp = true;
    int _failedAttempts = 0;
    Clock::time_point _nextAttempt;
    std::string _lastLinkError;

    std::string _token;
    std::function<void(const std::string&)> _onTokenRefused;

    std::string _clientId;
    uint64_t _lastId = 0;
    std::list<Pending> _queue;
    std::vector<std::pair<Completion, protocol::Answer>> _failures;
    std::map<uint64_t, Subscription> _subscriptions;
    std::weak_ptr<RelayObserver> _relay;
    Filter _filter;
};

} // namespace cloud
