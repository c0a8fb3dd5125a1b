#pragma once

#include "platform/protocol/Messages.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace service {

// The far end of one link, as a transport presents it to the service. Called on any thread; never waits.
class Peer {
public:
    virtual ~Peer() = default;

    virtual void send(std::string bytes) = 0;
    virtual void hangUp(const std::string& reason) = 0;
};

// What the service knows about one link: who is signed in on it, and how much it has asked for. Safe on any thread.
class Session {
public:
    Session(std::weak_ptr<Peer> peer, std::string address) : _peer(std::move(peer)), _address(std::move(address)) {}

    const std::string& address() const { return _address; }

    // Empty before sign-in.
    std::string uid() const;
    std::string tokenDigest() const;
    void setUser(std::string uid, std::string tokenDigest);
    // Since when nobody has been signed in on the link; none while someone is.
    std::optional<std::chrono::steady_clock::time_point> strangerSince() const;

    // Counts a request that will be answered. False when the client has more of them open than it may.
    bool admit(size_t bytes);
    // Answers an admitted request.
    void answer(uint64_t id, protocol::Answer answer);
    // Sends an answer that was not counted: a listener's later values.
    void notify(uint64_t id, protocol::Answer answer);
    void send(const protocol::Reply& reply);
    void sendEncoded(std::string bytes);

    void hangUp(const std::string& reason);
    void markClosed() { _isClosed = true; }
    bool isClosed() const { return _isClosed; }

    // One sign-in at a time: false while another is under way.
    bool beginSignIn() { return !_isSigningIn.exchange(true); }
    // Answers how many sign-ins have failed on this link.
    int endSignIn(bool hasFailed);

private:
    const std::weak_ptr<Peer> _peer;
    const std::string _address;

    mutable std::mutex _mutex;
    std::string _uid;
    std::string _tokenDigest;
    std::optional<std::chrono::steady_clock::time_point> _strangerSince = std::chrono::steady_clock::now();
    std::vector<size_t> _openRequestBytes;

    std::atomic<bool> _isClosed = false;
    std::atomic<bool> _isSigningIn = false;
    std::atomic<int> _failedSignIns = 0;
};

using SessionPtr = std::shared_ptr<Session>;

} // namespace service
