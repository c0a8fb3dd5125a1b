#pragma once

#include "service/Session.h"
#include "service/accounts/OwnerAddresses.h"
#include "service/accounts/PasswordHasher.h"
#include "service/accounts/ShareThrottle.h"
#include "service/accounts/SharedThrottle.h"
#include "service/accounts/Throttle.h"
#include "service/store/StoreWorker.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace service {

// Serves the requests that say who is on a link: joining, signing in and out, and taking up an earlier sign-in.
// A sign-in yields a random token, of which the store keeps only the digest, and revokes the link's earlier one and
// the account's oldest beyond a few, ending the links that hold them as a sign-out does. Where servers share the
// store, a job that changes an account's tokens claims them, so that two servers' jobs of one account take turns
// rather than wait for each other's rows.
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
        // What a try with a password is counted with: the address's network, or the address alone where the owner of
        // the account has signed in from it.
        std::string network = {};
        // When the guess, and the sign-in in all, were counted in a store that servers share, in seconds; 0 if they
        // were not.
        int64_t guessCountedAt = 0;
        // How they were counted there: past their network's share, or not.
        SharedThrottle::Admission guessAdmission = SharedThrottle::Admission::Admitted;
        SharedThrottle::Admission attemptAdmission = SharedThrottle::Admission::Admitted;
        // Where a count let it through past its network's share on trial, for an address that had failed once, as an
        // owner who mistyped: the refusal that it is told if it fails, or is at no account.
        std::string trialRefusal = {};
    };

    // What a sign-in with a password does once its address is known as the owner's or not: `found`, the account of its
    // e-mail address, or none, where it has been looked up already.
    void signInWithPassword(Attempt attempt, std::string password,
                            std::optional<std::optional<Account>> found = std::nullopt);
    // Whether the store is to be asked if the attempt's address is one that the owner signed in from, where this
    // server's memory does not know it as such; an answer that the store gave lately is taken as it stands instead.
    bool shouldLookForOwner(Attempt& attempt);
    // An attempt with a password at `email`, counted with its network, or with its address alone if it is the owner's.
    Attempt passwordAttempt(const SessionPtr& session, uint64_t id, std::string email) const;
    // Takes back the attempt's count at its e-mail address, from its address and network.
    void forgiveAttemptAtAccount(const Attempt& attempt);
    // Admits an attempt from the link's address within its share, and from its network within its share or, past it,
    // within the address's equal part of it.
    bool admitFrom(ShareThrottle& throttle, const Attempt& attempt);
    bool begin(const Attempt& attempt);
    // `mayTry`: whether a try past the network's share on trial may be let through, as a sign-in's, not a sign-up's.
    bool admitPassword(Attempt& attempt, const std::string& password, bool mayTry);
    // Refuses a try that failed, or was at no account, with `error`, or as refused if it was on trial.
    void refuseWrong(const Attempt& attempt, int error, const std::string& message);
    // What all the servers of a shared store let through, counted in it; each server's own count comes first. Answers
    // why a sign-in with a password is refused, if it is.
    std::optional<std::string> admitGuessInStore(Store& store, Attempt& attempt) const;
    bool admitDeviceSignInInStore(Store& store, const Attempt& attempt) const;
    bool admitNewAccountInStore(Store& store, const Attempt& attempt) const;
    void forgiveGuess(const Attempt& attempt);
    // A sign-in or sign-up that the hasher had no place for was never checked, so it counts against nobody.
    void refuseBusy(const Attempt& attempt, bool isSignUp = false);
    // Gives back what a sign-in or sign-up with a password took of its counts, here and in a store that servers
    // share, where the store could not serve it.
    void giveBackPassword(const Attempt& attempt, bool isSignUp = false);
    PasswordHasher::Source hasherSource(const Attempt& attempt) const;
    std::string deviceSignInsRefusal() const;
    std::string newAccountsRefusal() const;
    void addAccount(const Attempt& attempt, const std::string& passwordHash);
    void checkPassword(const Attempt& attempt, const std::string& password, const Account& account);
    // `accounts`: those whose tokens the job may change. `giveBack` gives back what the attempt took of its counts,
    // where the store could not be reached or was busy, so that it counts against nobody.
    void post(const Attempt& attempt, SqlConnection::Access access, std::function<StoreWorker::AfterCommit(Store&)> run,
              std::vector<std::string> accounts = {}, std::function<void()> giveBack = {});
    StoreWorker::Job jobOf(const Session& session, SqlConnection::Access access,
                           std::function<StoreWorker::AfterCommit(Store&)> run,
                           std::function<void(const StoreError&)> onFailure,
                           std::vector<std::string> accounts = {}) const;
    // Posts a write that issues a token of `uid` on the attempt's link, claiming the tokens of `uid` and of the
    // account that the link is signed in as, whose token it revokes.
    void postIssuing(const Attempt& attempt, const std::string& uid,
                     std::function<StoreWorker::AfterCommit(Store&, const std::string& linkUid)> run,
                     std::function<void()> giveBack);
    // `linkUid`: the account that the link was signed in as when the job was posted.
    StoreWorker::AfterCommit issueToken(Store& store, const Attempt& attempt, const std::string& uid,
                                        const std::string& linkUid);
    // Revokes the token of `digest`, in a job that claims the tokens of `claimed`; one of another account's is
    // revoked in a job of its own that claims that account's.
    void revokeToken(const SessionPtr& session, uint64_t id, const std::string& digest, const std::string& claimed,
                     bool isCounted = false);
    bool admitTokenLook(const Session& session);
    void forgiveTokenLook(const Session& session);
    std::string tokenLooksRefusal() const;
    // Where servers share the store, marks there the tokens of the links here that have been used since.
    void markTokenUses();
    // The account's tokens but `except` past those that it keeps beside a new one, used least lately.
    std::vector<std::string> tokensUsedLeastLately(Store& store, const std::string& uid, const std::string& except);
    void refuse(const Attempt& attempt, int error, const std::string& message);
    // Who is on the link now, and with which token, so that ending the token ends all the links that hold it.
    void signInOn(const SessionPtr& session, const std::string& uid, const std::string& tokenDigest);
    // Of all but `except`, if given, telling them why.
    void endLinksHolding(const std::string& tokenDigest, const Session* except,
                         const std::string& reason = kEndedElsewhere);
    static inline const std::string kEndedElsewhere = "its sign-in was ended on another link";
    // Where servers share the store, so many rows there that tell the others of tokens ended from the address, within
    // its share and its network's; none if all do not fit.
    bool admitSignOuts(const std::string& address, size_t count);
    // Where servers share the store, tells the others of a token of `uid` that has ended from `address`: in a row of
    // its own within the address's share, and past it in the one row of its account.
    void tellEnded(Store& store, const std::string& address, const std::string& digest, const std::string& uid);
    // Where servers share the store, the tokens that the others ended since the last look.
    StoreWorker::AfterCommit lookForSignOuts(Store& store);
    // Closes the links here of these accounts whose tokens are theirs no more.
    void checkLinksOf(std::vector<std::string> accounts);

    StoreWorker& _worker;
    const Environment& _environment;
    // Sign-ins with a password, and sign-ups, from an address and its network: in all, and at each e-mail address.
    ShareThrottle _attempts;
    ShareThrottle _attemptsAtAccount;
    ShareThrottle _deviceSignIns;
    // Accounts made, by e-mail or by a device's first sign-in.
    ShareThrottle _signUps;
    // The guesses at an account from an address and network, their sign-ins with a password in all and with a device,
    // and the accounts that they make, where servers share the store.
    SharedThrottle _sharedGuesses;
    SharedThrottle _sharedAttempts;
    SharedThrottle _sharedDeviceSignIns;
    SharedThrottle _sharedSignUps;
    // Returns with a well-formed token, and sign-outs of one that is not the link's own sign-in, each of which costs
    // the store a look at the token whoever holds it: from an address, as many a minute as the links that it may hold,
    // so that each link of a household may take up its sign-in at once after the server comes back, and from its
    // network its addresses' share; past it an address goes on as it does past the share of device sign-ins. A return
    // that took its sign-in up, a sign-out that ended a token, and one that the store could not serve count as none
    // once answered, so that the game's own spend no share; a sign-out of the link's own sign-in is not counted.
    ShareThrottle _tokenLooks;
    // Where servers share the store, for each sign-out is a row there.
    Throttle _signOuts;
    Throttle _signOutsByNetwork;
    // Where the last look for others' sign-outs whose outcome has been told came to, and which look that was. A look
    // begins there; one may begin before the last has been told, and so see again what that saw: the tokens
    // told by looks since the one it began at are kept, and not told again.
    std::mutex _looksMutex;
    Store::SignOutsSeen _signOutsSeen;
    uint64_t _signOutsSeenInLook = 0;
    uint64_t _looksBegun = 0;
    std::unordered_map<std::string, uint64_t> _signOutsToldIn;
    // Password checks that wait for the hasher, by e-mail address and address, and by e-mail address and network.
    std::mutex _checksMutex;
    std::unordered_map<std::string, int> _checksWaiting;
    std::mutex _linksMutex;
    std::unordered_multimap<std::string, std::weak_ptr<Session>> _linksByToken;
    // Past this many, a sign-in sweeps `_linksByToken`.
    size_t _sweepLinksAbove = 0;
    // Where servers share the store: when each token that links here hold was last marked used there, or issued, and
    // when the links were last looked at for it.
    struct UseMark {
        int64_t at = 0;
        bool isMarked = false;
    };
    std::unordered_map<std::string, UseMark> _usesMarked;
    std::chrono::steady_clock::time_point _usesLookedAt{};
    // Whether any link has signed in, so that others' sign-outs may concern this server.
    std::atomic<bool> _hasSignedIn = false;
    OwnerAddresses _owners;
    // What the store answered lately of addresses not known here as owners', and each network's looks there.
    OwnerAnswers _ownerAnswers;
    Throttle _ownerLooks;
    PasswordHasher _hasher;
};

} // namespace service
