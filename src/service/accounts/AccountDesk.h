#pragma once

#include "service/Session.h"
#include "service/accounts/PasswordHasher.h"
#include "service/accounts/Throttle.h"
#include "service/store/StoreWorker.h"

#include <mutex>
#include <unordered_map>

namespace service {

// Serves the requests that say who is on a link: joining, signing in and out, and taking up an earlier sign-in.
// A sign-in yields a random token, of which the store keeps only the digest, and revokes the link's earlier one and
// the account's oldest beyond a few.
class AccountDesk {
public:
    AccountDesk(StoreWorker& worker, const Environment& environment);

    void serve(const SessionPtr& session, uint64_t id, protocol::SignUp request);
    void serve(const SessionPtr& session, uint64_t id, protocol::SignInWithPassword request);
    void serve(const SessionPtr& session, uint64_t id, protocol::SignInWithDevice request);
    void serve(const SessionPtr& session, uint64_t id, protocol::Resume request);
    void serve(const SessionPtr& session, uint64_t id, protocol::SignOut request);

    void stop() { _hasher.stop(); }

private:
    // One sign-in on its way through the store's thread and the hasher's.
    struct Attempt {
        SessionPtr session;
        uint64_t id;
        // Empty for a device account.
        std::string email = {};
    };

    static std::string attemptKey(const Attempt& attempt);
    // Admits an attempt from the link's address, and from its network, which may make as many as so many addresses.
    bool admitFrom(Throttle& byAddress, Throttle& byNetwork, const Attempt& attempt);
    bool begin(const Attempt& attempt);
    bool admitPassword(const Attempt& attempt, const std::string& password);
    void addAccount(const Attempt& attempt, const std::string& passwordHash);
    void checkPassword(const Attempt& attempt, const std::string& password, const Account& account);
    void post(const Attempt& attempt, SqlConnection::Access access,
              std::function<StoreWorker::AfterCommit(Store&)> run);
    StoreWorker::AfterCommit issueToken(Store& store, const Attempt& attempt, const std::string& uid);
    void refuse(const Attempt& attempt, int error, const std::string& message);
    // Who is on the link now, and with which token, so that ending the token ends all the links that hold it.
    void signInOn(const SessionPtr& session, const std::string& uid, const std::string& tokenDigest);
    void endLinksHolding(const std::string& tokenDigest, const Session& except);

    StoreWorker& _worker;
    const Environment& _environment;
    Throttle _attemptsByAccount;
    Throttle _attemptsByAddress;
    Throttle _attemptsByNetwork;
    Throttle _deviceSignIns;
    Throttle _deviceSignInsByNetwork;
    Throttle _signUps;
    Throttle _signUpsByNetwork;
    // Password checks that wait for the hasher, by e-mail address and network.
    std::mutex _checksMutex;
    std::unordered_map<std::string, int> _checksWaiting;
    std::mutex _linksMutex;
    std::unordered_multimap<std::string, std::weak_ptr<Session>> _linksByToken;
    PasswordHasher _hasher;
};

} // namespace service
