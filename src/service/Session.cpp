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

} // namespace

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
    {
        // Answers come nearly in the order of their requests, which is close enough for a bound.
        const std::lock_guard lock(_mutex);
        if (!_openRequestBytes.empty())
            _openRequestBytes.erase(_openRequestBytes.begin());
    }
    notify(id, std::move(answer));
}

void Session::notify(uint64_t id, Answer answer)
{
    answer.id = id;
    try {
        send({std::move(answer)});
    } catch (const WireError& error) {
        send({Answer{id, firebase::database::kErrorTooLarge, error.what(), {}}});
    }
}

void Session::send(const Reply& reply)
{
    sendEncoded(encode(reply));
}

void Session::sendEncoded(std::string bytes)
{
    if (const auto peer = _peer.lock(); peer && !_isClosed)
        peer->send(std::move(bytes));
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
