#include "service/accounts/AccountDesk.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/AccountLinks.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>

namespace service {

using firebase::Variant;
using namespace firebase::auth;
using namespace protocol;
using Access = SqlConnection::Access;
using AfterCommit = StoreWorker::AfterCommit;

namespace {

constexpr int64_t kSecondsInAMinute = 60;
constexpr int64_t kSecondsInAnHour = 60 * 60;
constexpr const char* kHasherBusy = "too many sign-ins are being checked; try again in a minute";
// What a job claims of an account's tokens: no path of the tree, as no key holds a '$'.
constexpr std::string_view kTokensClaim = "/$tokens/";
// And of the counts that the servers keep together of an address's or a network's sign-ins, new accounts and guesses.
constexpr std::string_view kCountsClaim = "/$counts/";

std::string perMinute(int allowed, const std::string& what)
{
    return "more than " + std::to_string(allowed) + ' ' + what + " a minute; try again in a minute";
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

bool isWellFormedEmail(const std::string& email)
{
    const size_t at = email.find('@');
    const size_t dot = email.rfind('.');
    return email.size() <= kMaxEmailBytes && std::ranges::all_of(email, [](char c) { return c > ' ' && c <= '~'; }) &&
           std::ranges::count(email, '@') == 1 && at > 0 && dot != std::string::npos && dot > at + 1 &&
           dot + 1 < email.size();
}

// Where the tries of the network's owners, each at an account that it signed in to from there, wait in the hasher.
std::string ownersOf(const std::string& network)
{
    return network + " owners";
}

bool isPasswordOfAllowedLength(const std::string& password)
{
    return password.size() >= kMinPasswordBytes && password.size() <= kMaxPasswordBytes;
}

std::string passwordLengthRule()
{
    return "a password has " + std::to_string(kMinPasswordBytes) + " to " + std::to_string(kMaxPasswordBytes) +
           " characters";
}

} // namespace

AccountDesk::AccountDesk(StoreWorker& worker, const Environment& environment)
    : _worker(worker), _environment(environment),
      _attempts(kMaxPasswordAttemptsPerAddress, environment.addressesPerNetwork, kSecondsInAMinute,
                kMaxPasswordAttemptsPastShare, kMaxPasswordAttemptsPastShare, true),
      _attemptsAtAccount(kMaxPasswordAttemptsPerAccount, environment.addressesPerNetwork, kSecondsInAMinute,
                         kMaxPasswordAttemptsPastShare, kMaxPasswordAttemptsPastShare, true),
      _deviceSignIns(environment.deviceSignInsPerAddress, environment.addressesPerNetwork, kSecondsInAMinute,
                     environment.deviceSignInsPerAddress * kAddressSharesPastNetworkShare, kFirstsPastNetworkShare),
      _signUps(environment.signUpsPerAddress, environment.addressesPerNetwork, kSecondsInAnHour,
               environment.signUpsPerAddress * kAddressSharesPastNetworkShare, kFirstsPastNetworkShare),
      _sharedGuesses("guess", kMaxPasswordAttemptsPerAccount, environment.addressesPerNetwork, kSecondsInAMinute,
                     kMaxPasswordAttemptsPastShare, kMaxPasswordAttemptsPastShare, true),
      _sharedAttempts("attempt", kMaxPasswordAttemptsPerAddress, environment.addressesPerNetwork, kSecondsInAMinute,
                      kMaxPasswordAttemptsPastShare, kMaxPasswordAttemptsPastShare, true),
      _sharedDeviceSignIns("device", environment.deviceSignInsPerAddress, environment.addressesPerNetwork,
                           kSecondsInAMinute, environment.deviceSignInsPerAddress * kAddressSharesPastNetworkShare,
                           kFirstsPastNetworkShare),
      _sharedSignUps("sign-up", environment.signUpsPerAddress, environment.addressesPerNetwork, kSecondsInAnHour,
                     environment.signUpsPerAddress * kAddressSharesPastNetworkShare, kFirstsPastNetworkShare),
      _tokenLooks(
          environment.linksPerAddress, environment.addressesPerNetwork, kSecondsInAMinute,
          static_cast<int>(std::min<int64_t>(int64_t{environment.linksPerAddress} * kAddressSharesPastNetworkShare,
                                             std::numeric_limits<int>::max())),
          kFirstsPastNetworkShare),
      _signOuts(kMaxSignOutsPerAddress), _signOutsByNetwork(kMaxSignOutsPerAddress * environment.addressesPerNetwork),
      _ownerLooks(kMaxOwnerAddressLooksPerNetwork)
{
    // A token that another server ends ends the links here that hold it too, within about a second.
    _worker.pollWhile([this] { return _hasSignedIn.load(); },
                      {.access = Access::Read, .run = [this](Store& store) { return lookForSignOuts(store); }},
                      kSignOutLookInterval);
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignUp request)
{
    Attempt attempt = passwordAttempt(session, id, lowerCase(std::move(request.email)));
    if (!begin(attempt) || !admitPassword(attempt, request.password, false))
        return;
    if (!isPasswordOfAllowedLength(request.password))
        return refuse(attempt, kAuthErrorWeakPassword, passwordLengthRule());
    if (!admitFrom(_signUps, attempt))
        return refuse(attempt, kAuthErrorTooManyRequests, newAccountsRefusal());
    // The address that makes the account is its owner there from then on, and the hash counts as the work of its
    // owner's tries.
    const std::string& address = session->address();
    const std::string network = _environment.networkOf(address);
    const PasswordHasher::Source source{network, address, false, address, ownersOf(network)};
    if (!_hasher.hash(
            source, request.password, [this, attempt](const std::string& hash) { addAccount(attempt, hash); },
            [this, attempt] { refuseBusy(attempt, true); }))
        refuseBusy(attempt, true);
}

std::string AccountDesk::deviceSignInsRefusal() const
{
    return perMinute(_environment.deviceSignInsPerAddress,
                     "device sign-ins from this address, or its share of its network,");
}

std::string AccountDesk::newAccountsRefusal() const
{
    return "more than " + std::to_string(_environment.signUpsPerAddress) +
           " new accounts from this address, or its share of its network, within an hour; try again later";
}

void AccountDesk::addAccount(const Attempt& attempt, const std::string& passwordHash)
{
    if (passwordHash.empty())
        return refuse(attempt, kAuthErrorFailure, "the service is out of memory");
    const Account account{randomDigits(kUserIdLength), passwordHash};
    postIssuing(
        attempt, account.uid,
        [this, attempt, account](Store& store, const std::string& linkUid) -> AfterCommit {
            if (!admitNewAccountInStore(store, attempt))
                return [this, attempt] { refuse(attempt, kAuthErrorTooManyRequests, newAccountsRefusal()); };
            if (store.addAccount(attempt.email, account))
                return issueToken(store, attempt, account.uid, linkUid);
            return [this, attempt] { refuse(attempt, kAuthErrorEmailAlreadyInUse, "the e-mail address is in use"); };
        },
        [this, attempt] { giveBackPassword(attempt, true); });
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignInWithPassword request)
{
    Attempt attempt = passwordAttempt(session, id, lowerCase(std::move(request.email)));
    if (!begin(attempt))
        return;
    if (attempt.network == session->address() || !isWellFormedEmail(attempt.email) ||
        !isPasswordOfAllowedLength(request.password) || !shouldLookForOwner(attempt))
        return signInWithPassword(std::move(attempt), std::move(request.password));
    // An address that this server does not know as the owner's may be one that the owner signed in from before a
    // restart, or on another server of the database: the store knows, and is asked before the try is counted, with
    // the address alone if it is the owner's. A store that one server has to itself finds the account in the same look.
    const bool isShared = _worker.isShared();
    post(attempt, Access::Read,
         [this, attempt, isShared, password = std::move(request.password)](Store& store) -> AfterCommit {
             std::optional<std::string> uid = store.ownerOfAddress(attempt.email, attempt.session->address());
             std::optional<std::optional<Account>> found;
             if (!isShared)
                 found = store.findAccount(attempt.email);
             return [this, attempt, password, uid = std::move(uid), found = std::move(found)]() mutable {
                 const std::string& address = attempt.session->address();
                 _ownerAnswers.keep(attempt.email, address, attempt.network, uid, _environment.seconds());
                 if (uid) {
                     _owners.remember(attempt.email, *uid, address, _environment.networkOf(address));
                     attempt.network = address;
                 }
                 signInWithPassword(std::move(attempt), std::move(password), std::move(found));
             };
         });
}

void AccountDesk::signInWithPassword(Attempt attempt, std::string password, std::optional<std::optional<Account>> found)
{
    if (!admitPassword(attempt, password, true))
        return;
    // No account has a password of another length, so such a guess is wrong without the hasher, and is let go of now:
    // a mebibyte of it would otherwise wait in each of the store's jobs and the hasher's places that it takes.
    if (!isPasswordOfAllowedLength(password))
        password.clear();
    const auto answer = [this](const Attempt& counted, const std::string& password,
                               const std::optional<Account>& account) {
        if (!account)
            refuseWrong(counted, kAuthErrorUserNotFound, "no account has this e-mail address");
        else if (password.empty())
            refuseWrong(counted, kAuthErrorWrongPassword, "the password is wrong: " + passwordLengthRule());
        else
            checkPassword(counted, password, *account);
    };
    if (found)
        return answer(attempt, password, *found);
    // Where servers share the store, the guess is counted in it, which makes the look-up a write.
    const Access access = _worker.isShared() ? Access::Write : Access::Read;
    post(
        attempt, access,
        [this, attempt, answer, password = std::move(password)](Store& store) -> AfterCommit {
            Attempt counted = attempt;
            if (std::optional<std::string> refusal = admitGuessInStore(store, counted))
                return [this, attempt, refusal = std::move(*refusal)] {
                    forgiveAttemptAtAccount(attempt);
                    refuse(attempt, kAuthErrorTooManyRequests, refusal);
                };
            return [counted, answer, password, account = store.findAccount(attempt.email)] {
                answer(counted, password, account);
            };
        },
        {}, [this, attempt] { giveBackPassword(attempt); });
}

void AccountDesk::checkPassword(const Attempt& attempt, const std::string& password, const Account& account)
{
    // Others' guesses for this address do not make its owner's own sign-in wait behind them, nor take its place: past
    // the few of its network, an address with none waiting still waits one, within the network's places in the hasher,
    // so that the addresses that hold them give way and not one that comes with none.
    const std::string& address = attempt.session->address();
    std::vector<std::string> checkKeys = {attempt.email + ' ' + address};
    if (attempt.network != address)
        checkKeys.push_back(attempt.email + ' ' + attempt.network);
    {
        const std::lock_guard lock(_checksMutex);
        const int fromAddress = _checksWaiting.contains(checkKeys.front()) ? _checksWaiting[checkKeys.front()] : 0;
        const int fromNetwork = _checksWaiting.contains(checkKeys.back()) ? _checksWaiting[checkKeys.back()] : 0;
        if (fromAddress >= kMaxPasswordChecksWaiting || (fromAddress > 0 && fromNetwork >= kMaxPasswordChecksWaiting))
            return refuseBusy(attempt);
        for (const std::string& key : checkKeys)
            ++_checksWaiting[key];
    }
    const auto checked = [this, checkKeys] {
        const std::lock_guard lock(_checksMutex);
        for (const std::string& key : checkKeys)
            if (const auto entry = _checksWaiting.find(key); entry != _checksWaiting.end() && --entry->second <= 0)
                _checksWaiting.erase(entry);
    };
    const auto onChecked = [this, attempt, checked, uid = account.uid](bool matches) {
        checked();
        if (matches)
            postIssuing(
                attempt, uid,
                [this, attempt, uid](Store& store, const std::string& linkUid) {
                    return issueToken(store, attempt, uid, linkUid);
                },
                [this, attempt] { giveBackPassword(attempt); });
        else
            refuseWrong(attempt, kAuthErrorWrongPassword, "the password is wrong");
    };
    const auto dropped = [this, attempt, checked] {
        checked();
        refuseBusy(attempt);
    };
    if (!_hasher.verify(hasherSource(attempt), password, account.passwordHash, onChecked, dropped))
        dropped();
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignInWithDevice request)
{
    const Attempt attempt{session, id};
    if (!begin(attempt))
        return;
    if (!isWellFormedSecret(request.secret))
        return refuse(attempt, kAuthErrorInvalidCredential, "the device secret is malformed");
    // Each makes a token, and a new secret a new account.
    if (!admitFrom(_deviceSignIns, attempt))
        return refuse(attempt, kAuthErrorTooManyRequests, deviceSignInsRefusal());
    const std::string uid = deviceUserId(request.secret);
    // The new account that a run of the job counted here: a run that the store undid, to run the job again or fail
    // it, made none.
    const auto countedSignUp = std::make_shared<std::atomic<bool>>(false);
    const auto giveBackSignUp = [this, attempt, countedSignUp] {
        if (countedSignUp->exchange(false)) {
            const std::string& address = attempt.session->address();
            _signUps.forgive({}, address, _environment.networkOf(address));
        }
    };
    postIssuing(
        attempt, uid,
        [this, attempt, uid, countedSignUp, giveBackSignUp](Store& store, const std::string& linkUid) -> AfterCommit {
            giveBackSignUp();
            if (!admitDeviceSignInInStore(store, attempt))
                return [this, attempt] { refuse(attempt, kAuthErrorTooManyRequests, deviceSignInsRefusal()); };
            // The first sign-in of a device makes its account.
            if (!store.hasTokens(uid)) {
                if (!admitFrom(_signUps, attempt))
                    return [this, attempt] { refuse(attempt, kAuthErrorTooManyRequests, newAccountsRefusal()); };
                countedSignUp->store(true);
                if (!admitNewAccountInStore(store, attempt))
                    return [this, attempt] { refuse(attempt, kAuthErrorTooManyRequests, newAccountsRefusal()); };
            }
            return issueToken(store, attempt, uid, linkUid);
        },
        [this, attempt, giveBackSignUp] {
            giveBackSignUp();
            const std::string& address = attempt.session->address();
            _deviceSignIns.forgive({}, address, _environment.networkOf(address));
        });
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, Resume request)
{
    const Attempt attempt{session, id};
    if (!begin(attempt))
        return;
    // Every token this server makes is a secret's digits: any other is no one's, and is neither hashed nor looked up.
    if (!isWellFormedSecret(request.token))
        return refuse(attempt, kAuthErrorInvalidUserToken,
                      "the token is malformed: a token is " + std::to_string(kSecretLength) + " hexadecimal digits");
    // Refused as busy, not as no longer valid, so that the game keeps its token and comes back with it.
    if (!admitTokenLook(*session))
        return refuse(attempt, kAuthErrorTooManyRequests, tokenLooksRefusal());
    const auto run = [this, attempt, digest = digestOf(request.token)](Store& store) -> AfterCommit {
        return [this, attempt, digest, uid = store.findTokenOwner(digest)] {
            if (!uid)
                return refuse(attempt, kAuthErrorInvalidUserToken, "the sign-in is no longer valid");
            forgiveTokenLook(*attempt.session);
            const std::string& address = attempt.session->address();
            _environment.noticeFrom(address, address + " is back as " + *uid);
            _owners.rememberReturn(*uid, address, _environment.networkOf(address));
            signInOn(attempt.session, *uid, digest);
            attempt.session->endSignIn(false);
            attempt.session->answer(attempt.id, Answer::success());
        };
    };
    post(attempt, Access::Read, run, {}, [this, session] { forgiveTokenLook(*session); });
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignOut request)
{
    const std::string uid = session->uid();
    if (!uid.empty())
        _environment.noticeFrom(session->address(), uid + " signed out");
    const std::string ownDigest = session->tokenDigest();
    session->setUser({}, {});
    // A token of no secret's form is no one's: there is nothing to revoke, and the link is signed out all the same.
    if (!isWellFormedSecret(request.token))
        return session->answer(id, Answer::success());
    // The token is most often the link's own, of the account that it was signed in as. Any other may be another
    // server's, and only the store knows whether anyone holds it: such looks are counted with the address and network,
    // and past their share the link is signed out but the token is not looked at.
    std::string digest = digestOf(request.token);
    const bool isOwn = !uid.empty() && digest == ownDigest;
    if (!isOwn && !admitTokenLook(*session))
        return session->answer(id, Answer::failure(kAuthErrorTooManyRequests, tokenLooksRefusal()));
    revokeToken(session, id, digest, uid, !isOwn);
}

bool AccountDesk::admitTokenLook(const Session& session)
{
    const std::string& address = session.address();
    return _tokenLooks.admit({}, address, _environment.networkOf(address), _environment.seconds()) ==
           ShareThrottle::Verdict::Admitted;
}

void AccountDesk::forgiveTokenLook(const Session& session)
{
    const std::string& address = session.address();
    _tokenLooks.forgive({}, address, _environment.networkOf(address));
}

std::string AccountDesk::tokenLooksRefusal() const
{
    return perMinute(_environment.linksPerAddress,
                     "returns and sign-outs of tokens not the link's own from this address, or its share of its "
                     "network,");
}

// The token is gone for every link that took it up: they are closed, and the game signs in anew on them. Where servers
// share the store, the others close theirs as they look, told by a row there for each token that existed or, past the
// address's share of them, by the row of the token's account.
void AccountDesk::revokeToken(const SessionPtr& session, uint64_t id, const std::string& digest,
                              const std::string& claimed, bool isCounted)
{
    const auto revoke = [this, session, id, digest, claimed, isCounted](Store& store) -> AfterCommit {
        if (store.isShared()) {
            if (const std::optional<std::string> owner = store.findTokenOwner(digest); owner && *owner != claimed)
                return [this, session, id, digest, owner = *owner, isCounted] {
                    revokeToken(session, id, digest, owner, isCounted);
                };
        }
        const std::optional<std::string> owner = store.removeToken(digest);
        if (owner && store.isShared())
            tellEnded(store, session->address(), digest, *owner);
        return [this, session, id, digest, isGivenBack = isCounted && owner.has_value()] {
            if (isGivenBack)
                forgiveTokenLook(*session);
            endLinksHolding(digest, session.get());
            session->answer(id, Answer::success());
        };
    };
    const auto fail = [this, session, id, isCounted](const StoreError& error) {
        if (isCounted && error.mayPass)
            forgiveTokenLook(*session);
        session->answer(id, Answer::failure(kAuthErrorFailure, "the token could not be revoked"));
    };
    _worker.post(jobOf(*session, Access::Write, revoke, fail, {claimed}));
}

// Counted with the address, so that someone else's guesses do not lock the owner out.
void AccountDesk::forgiveAttemptAtAccount(const Attempt& attempt)
{
    _attemptsAtAccount.forgive(attempt.email, attempt.session->address(), attempt.network);
}

// The rest of the owner's network may guess at the same account as fast as it is answered, and would otherwise hold all
// the network's places in the hasher and put it behind every other network that guessed less: from an address that
// the owner has signed in from, a try is counted with that address alone, and waits in the hasher among the tries of
// its network's owners, as a network of their own.
AccountDesk::Attempt AccountDesk::passwordAttempt(const SessionPtr& session, uint64_t id, std::string email) const
{
    const std::string& address = session->address();
    std::string network = _owners.isOwners(email, address) ? address : _environment.networkOf(address);
    return {session, id, std::move(email), std::move(network)};
}

// The look costs the store a job, and the crowd of a network may send tries from addresses that no server knows as fast
// as they are answered: it is made only where its answer may change what the try is told, and once a minute at most
// for each address and account, within the network's looks a minute. A try past the address's own share is refused
// whatever the answer, and on a store of one server, a try within its network's shares is let through and counted as
// this server counts every other; where servers share the store, their counts of the network are there, and are
// not known before the look. Past the network's looks, a try counts as the network's, and is told so if refused.
bool AccountDesk::shouldLookForOwner(Attempt& attempt)
{
    const std::string& address = attempt.session->address();
    const int64_t now = _environment.seconds();
    if (const std::optional<std::optional<std::string>> known = _ownerAnswers.find(attempt.email, address, now)) {
        if (*known) {
            _owners.remember(attempt.email, **known, address, attempt.network);
            attempt.network = address;
        }
        return false;
    }
    using Standing = ShareThrottle::Standing;
    const Standing inAll = _attempts.standing({}, address, attempt.network, now);
    const Standing atAccount = _attemptsAtAccount.standing(attempt.email, address, attempt.network, now);
    if (inAll == Standing::PastAddressShare || atAccount == Standing::PastAddressShare)
        return false;
    if (!_worker.isShared() && inAll == Standing::WithinShares && atAccount == Standing::WithinShares)
        return false;
    return _ownerLooks.admit(attempt.network, now);
}

// The owners of a network wait together, so that its addresses, each with accounts of its own, have no more than two
// networks' turns of the hasher and one of each address that does not guess, not one of each account. A network holds
// no blank.
PasswordHasher::Source AccountDesk::hasherSource(const Attempt& attempt) const
{
    const std::string& address = attempt.session->address();
    const std::string network = _environment.networkOf(address);
    if (attempt.network == network)
        return {network, attempt.email};
    return {ownersOf(network), attempt.email, true, address};
}

bool AccountDesk::admitFrom(ShareThrottle& throttle, const Attempt& attempt)
{
    const std::string& address = attempt.session->address();
    return throttle.admit({}, address, _environment.networkOf(address), _environment.seconds()) ==
           ShareThrottle::Verdict::Admitted;
}

void AccountDesk::signInOn(const SessionPtr& session, const std::string& uid, const std::string& tokenDigest)
{
    session->setUser(uid, tokenDigest);
    _environment.accountLinks->signIn(session, uid, _environment.linksPerAccount);
    // The links that have closed, or hold another token by now, are forgotten once the map has grown to twice what
    // it held after the last sweep, so that however many links the server may hold, a sign-in scans them now and then
    // rather than each time.
    const std::lock_guard lock(_linksMutex);
    if (_linksByToken.size() > _sweepLinksAbove) {
        std::erase_if(_linksByToken, [](const auto& entry) {
            const auto link = entry.second.lock();
            return !link || link->isClosed() || link->tokenDigest() != entry.first;
        });
        _sweepLinksAbove = std::max(protocol::kMinLinksBeforeSweep, 2 * _linksByToken.size());
    }
    // A link is kept once for its sign-in, however often it takes the sign-in up again, and the links of the sign-in
    // that have closed or hold another by now go as it looks: a link that resumed its own sign-in again and again
    // otherwise added itself each time, and the server grew by about 180 bytes for each resume, for good.
    const auto [first, last] = _linksByToken.equal_range(tokenDigest);
    bool isKept = false;
    for (auto entry = first; entry != last;) {
        const auto link = entry->second.lock();
        if (link.get() == session.get() && !isKept) {
            isKept = true;
            ++entry;
        } else if (!link || link->isClosed() || link->tokenDigest() != tokenDigest || link.get() == session.get()) {
            entry = _linksByToken.erase(entry);
        } else {
            ++entry;
        }
    }
    if (!isKept)
        _linksByToken.emplace(tokenDigest, session);
    if (_worker.isShared())
        _usesMarked.try_emplace(tokenDigest, UseMark{.at = _environment.now()});
    _hasSignedIn = true;
}

// Each server reads every row that the others write: an address's rows of their own are bounded by its share. Past
// it, an account's tokens that end are told in one row for the account, which each new end writes again, so that the
// rows stay as many as the accounts whose sign-ins the address holds, and no sign-in or sign-out is refused for them:
// the owner of an account signs in and out whoever spends the share of the address or network that it shares.
void AccountDesk::tellEnded(Store& store, const std::string& address, const std::string& digest, const std::string& uid)
{
    if (admitSignOuts(address, 1))
        store.addSignOut(digest);
    else
        store.addSignOutOfAccount(uid);
}

bool AccountDesk::admitSignOuts(const std::string& address, size_t count)
{
    const std::string network = _environment.networkOf(address);
    for (size_t admitted = 0; admitted < count; ++admitted) {
        const int64_t now = _environment.seconds();
        const bool isAddressAdmitted = _signOuts.admit(address, now);
        if (isAddressAdmitted && _signOutsByNetwork.admit(network, now))
            continue;
        if (isAddressAdmitted)
            _signOuts.forgive(address);
        for (size_t given = 0; given < admitted; ++given) {
            _signOuts.forgive(address);
            _signOutsByNetwork.forgive(network);
        }
        return false;
    }
    return true;
}

// A job may run twice, when its batch fails and it is tried alone, and what it saw counts only once it is told. A look
// that has read a page whole goes on where it stopped, once its outcome has moved the place on, so that the pages of
// one look are read one after another.
AfterCommit AccountDesk::lookForSignOuts(Store& store)
{
    Store::SignOutsSeen seen;
    uint64_t from = 0;
    uint64_t look = 0;
    {
        const std::lock_guard lock(_looksMutex);
        seen = _signOutsSeen;
        from = _signOutsSeenInLook;
        look = ++_looksBegun;
    }
    Store::SignOuts found = store.signOutsAfter(seen, kMaxSignOutRowsPerLook);
    return [this, from, look, found = std::move(found)]() mutable {
        std::vector<const std::string*> told;
        bool isGoingOn = false;
        {
            const std::lock_guard lock(_looksMutex);
            // What looks up to the one that this began at told, no look to come sees again.
            std::erase_if(_signOutsToldIn, [from](const auto& entry) { return entry.second <= from; });
            for (const std::string& digest : found.digests) {
                if (_signOutsToldIn.try_emplace(digest, look).second)
                    told.push_back(&digest);
            }
            if (look > _signOutsSeenInLook) {
                _signOutsSeen = found.next;
                _signOutsSeenInLook = look;
                isGoingOn = !found.isWhole;
            }
        }
        // The next page at once, in a turn of its own.
        if (isGoingOn)
            _worker.post({.access = Access::Read, .run = [this](Store& store) { return lookForSignOuts(store); }});
        for (const std::string* digest : told)
            endLinksHolding(*digest, nullptr);
        if (!found.accounts.empty())
            checkLinksOf(std::move(found.accounts));
        markTokenUses();
    };
}

// The tokens are read once the links are in hand, in a snapshot that begins after the look's, so that each token that
// ended before it was read is seen to have ended, and each that a link here holds and has not ended is seen. An
// account's row told again by a later look, which may see it anew, is checked again. The tokens of the links are
// looked up in one statement for each page of them (`kMaxSignOutRowsPerLook`), each a job of its own that takes its
// turn with the others', so that however many accounts a look tells of, none holds the store's thread for long.
void AccountDesk::checkLinksOf(std::vector<std::string> accounts)
{
    struct Held {
        SessionPtr link;
        std::string uid;
        std::string digest;
    };
    std::ranges::sort(accounts);
    accounts.erase(std::ranges::unique(accounts).begin(), accounts.end());
    std::vector<Held> held;
    for (const std::string& uid : accounts) {
        for (SessionPtr& link : _environment.accountLinks->linksOf(uid)) {
            if (std::string digest = link->tokenDigest(); !digest.empty())
                held.push_back({std::move(link), uid, std::move(digest)});
        }
    }
    std::ranges::sort(held, {}, &Held::digest);
    for (auto first = held.begin(); first != held.end();) {
        std::vector<std::string> digests;
        auto last = first;
        for (; last != held.end(); ++last) {
            if (digests.empty() || digests.back() != last->digest) {
                if (digests.size() == kMaxSignOutRowsPerLook)
                    break;
                digests.push_back(last->digest);
            }
        }
        const auto run = [digests = std::move(digests),
                          page = std::vector<Held>(std::make_move_iterator(first), std::make_move_iterator(last))](
                             Store& store) -> AfterCommit {
            std::vector<std::string> found = store.tokensStillHeld(digests);
            return [page, kept = std::unordered_set<std::string>(std::make_move_iterator(found.begin()),
                                                                 std::make_move_iterator(found.end()))] {
                for (const Held& entry : page) {
                    if (!kept.contains(entry.digest) && entry.link->uid() == entry.uid &&
                        entry.link->tokenDigest() == entry.digest)
                        entry.link->hangUp(kEndedElsewhere);
                }
            };
        };
        _worker.post({.access = Access::Read, .run = run});
        first = last;
    }
}

void AccountDesk::endLinksHolding(const std::string& tokenDigest, const Session* except, const std::string& reason)
{
    std::vector<SessionPtr> holders;
    {
        const std::lock_guard lock(_linksMutex);
        const auto [first, last] = _linksByToken.equal_range(tokenDigest);
        for (auto entry = first; entry != last; ++entry) {
            if (const auto link = entry->second.lock(); link && link.get() != except)
                holders.push_back(link);
        }
        _linksByToken.erase(first, last);
    }
    for (const SessionPtr& link : holders) {
        if (link->tokenDigest() == tokenDigest)
            link->hangUp(reason);
    }
}

bool AccountDesk::begin(const Attempt& attempt)
{
    if (attempt.session->beginSignIn())
        return true;
    attempt.session->hangUp("two sign-ins at once");
    return false;
}

bool AccountDesk::admitPassword(Attempt& attempt, const std::string& password, bool mayTry)
{
    // A sign-up is never on trial: it is taken back, and refused as past the share.
    const auto isAdmitted = [&](ShareThrottle::Verdict verdict, const std::string& pastShare, ShareThrottle& throttle,
                                const std::string& subject) {
        if (verdict != ShareThrottle::Verdict::OnTrial)
            return verdict == ShareThrottle::Verdict::Admitted;
        if (!mayTry) {
            throttle.forgive(subject, attempt.session->address(), attempt.network);
            return false;
        }
        attempt.trialRefusal = pastShare;
        return true;
    };
    const std::string inAllPastShare = perMinute(kMaxPasswordAttemptsPerAddress * _environment.addressesPerNetwork,
                                                 "sign-ins with a password from this network");
    const std::string atAccountPastShare = perMinute(kMaxPasswordAttemptsPerAccount * _environment.addressesPerNetwork,
                                                     "sign-ins for this account from this network");
    const int64_t now = _environment.seconds();
    const std::string& address = attempt.session->address();
    const std::string& network = attempt.network;
    if (attempt.email.empty())
        refuse(attempt, kAuthErrorMissingEmail, "the e-mail address is missing");
    else if (!isWellFormedEmail(attempt.email))
        refuse(attempt, kAuthErrorInvalidEmail, "the e-mail address is malformed");
    else if (password.empty())
        refuse(attempt, kAuthErrorMissingPassword, "the password is missing");
    else if (const ShareThrottle::Verdict inAll =
                 _attempts.admit({}, address, network, now, attempt.email,
                                 _attemptsAtAccount.hasFailed(attempt.email, address, network, now));
             inAll == ShareThrottle::Verdict::PastAddressShare)
        refuse(attempt, kAuthErrorTooManyRequests,
               perMinute(kMaxPasswordAttemptsPerAddress, "sign-ins with a password from this address"));
    else if (!isAdmitted(inAll, inAllPastShare, _attempts, {}))
        refuse(attempt, kAuthErrorTooManyRequests, inAllPastShare);
    else if (const ShareThrottle::Verdict verdict = _attemptsAtAccount.admit(attempt.email, address, network, now);
             verdict == ShareThrottle::Verdict::PastAddressShare)
        refuse(attempt, kAuthErrorTooManyRequests,
               perMinute(kMaxPasswordAttemptsPerAccount, "sign-ins for this account from this address"));
    else if (!isAdmitted(verdict, atAccountPastShare, _attemptsAtAccount, attempt.email))
        refuse(attempt, kAuthErrorTooManyRequests, atAccountPastShare);
    else
        return true;
    return false;
}

// A try on trial that fails is told as the refusal that it would have had without its trial, as is one at no account:
// it tells its address nothing that a refusal does not, and the crowd's trials tell it no more than its first tries.
void AccountDesk::refuseWrong(const Attempt& attempt, int error, const std::string& message)
{
    if (attempt.trialRefusal.empty())
        refuse(attempt, error, message);
    else
        refuse(attempt, kAuthErrorTooManyRequests, attempt.trialRefusal);
}

// The sign-in in all first, then the guess at its account, as each server counts its own; a try at an e-mail address
// that no account has counts as every other does, as it does on each server.
std::optional<std::string> AccountDesk::admitGuessInStore(Store& store, Attempt& attempt) const
{
    if (!store.isShared())
        return std::nullopt;
    const int64_t now = _environment.seconds();
    const std::string& address = attempt.session->address();
    const std::string& network = attempt.network;
    const SharedThrottle::Admission inAll =
        _sharedAttempts.admitFairly(store, {}, address, network, now, {&_sharedGuesses, attempt.email});
    std::string inAllRefusal = perMinute(kMaxPasswordAttemptsPerAddress,
                                         "sign-ins with a password from this address, or its share of its network,");
    if (inAll == SharedThrottle::Admission::Refused)
        return inAllRefusal;
    const SharedThrottle::Admission admission = _sharedGuesses.admitFairly(store, attempt.email, address, network, now);
    std::string atAccountRefusal = perMinute(
        kMaxPasswordAttemptsPerAccount, "sign-ins for this account from this address, or its share of its network,");
    if (admission == SharedThrottle::Admission::Refused)
        return atAccountRefusal;
    if (attempt.trialRefusal.empty() && admission == SharedThrottle::Admission::AdmittedOnTrial)
        attempt.trialRefusal = std::move(atAccountRefusal);
    else if (attempt.trialRefusal.empty() && (inAll == SharedThrottle::Admission::AdmittedOnTrial ||
                                              inAll == SharedThrottle::Admission::AdmittedOnTrialAtAccount))
        attempt.trialRefusal = std::move(inAllRefusal);
    attempt.guessCountedAt = now;
    attempt.guessAdmission = admission;
    attempt.attemptAdmission = inAll;
    return std::nullopt;
}

bool AccountDesk::admitDeviceSignInInStore(Store& store, const Attempt& attempt) const
{
    const std::string& address = attempt.session->address();
    return _sharedDeviceSignIns.admitFairly(store, {}, address, _environment.networkOf(address),
                                            _environment.seconds()) != SharedThrottle::Admission::Refused;
}

bool AccountDesk::admitNewAccountInStore(Store& store, const Attempt& attempt) const
{
    const std::string& address = attempt.session->address();
    return _sharedSignUps.admitFairly(store, {}, address, _environment.networkOf(address), _environment.seconds()) !=
           SharedThrottle::Admission::Refused;
}

// The store's count of a guess is taken back in a write of its own, whose failure leaves it counted.
void AccountDesk::forgiveGuess(const Attempt& attempt)
{
    if (attempt.guessCountedAt == 0)
        return;
    const auto run = [this, attempt](Store& store) -> AfterCommit {
        const std::string& address = attempt.session->address();
        _sharedGuesses.forgive(store, attempt.email, address, attempt.network, attempt.guessCountedAt,
                               attempt.guessAdmission);
        _sharedAttempts.forgive(store, {}, address, attempt.network, attempt.guessCountedAt, attempt.attemptAdmission,
                                attempt.email);
        return [] {};
    };
    _worker.post(jobOf(*attempt.session, Access::Write, run, [](const StoreError&) {}));
}

void AccountDesk::refuseBusy(const Attempt& attempt, bool isSignUp)
{
    giveBackPassword(attempt, isSignUp);
    refuse(attempt, kAuthErrorTooManyRequests, kHasherBusy);
}

// A try that the store could not serve was never checked, or was right and could not be signed in: it counts against
// nobody, as one that the hasher had no place for.
void AccountDesk::giveBackPassword(const Attempt& attempt, bool isSignUp)
{
    forgiveGuess(attempt);
    const std::string& address = attempt.session->address();
    _attemptsAtAccount.forgive(attempt.email, address, attempt.network);
    _attempts.forgive({}, address, attempt.network);
    if (isSignUp)
        _signUps.forgive({}, address, _environment.networkOf(address));
}

// A database server that is away for a moment is waited out as the link's other requests wait it out: the link is
// closed, and the game comes back on a new one, where it returns with its token once the database is back, or tells
// the player that the service could not be reached. What the attempt took of its counts is given back, as the store
// could not serve it; a store that is damaged, which trying again does not mend, leaves them taken.
void AccountDesk::post(const Attempt& attempt, Access access, std::function<AfterCommit(Store&)> run,
                       std::vector<std::string> accounts, std::function<void()> giveBack)
{
    const auto onFailure = [this, attempt, giveBack = std::move(giveBack)](const StoreError& error) {
        if (error.mayPass && giveBack)
            giveBack();
        if (error.isConnectionLost)
            attempt.session->hangUp("the database is out of reach");
        else
            refuse(attempt, kAuthErrorFailure, "the database is damaged, full or out of reach");
    };
    _worker.post(jobOf(*attempt.session, access, std::move(run), onFailure, std::move(accounts)));
}

void AccountDesk::postIssuing(const Attempt& attempt, const std::string& uid,
                              std::function<AfterCommit(Store&, const std::string& linkUid)> run,
                              std::function<void()> giveBack)
{
    std::string linkUid = attempt.session->uid();
    std::vector<std::string> accounts = {uid, linkUid};
    post(
        attempt, Access::Write,
        [run = std::move(run), linkUid = std::move(linkUid)](Store& store) { return run(store, linkUid); },
        std::move(accounts), std::move(giveBack));
}

// Sign-ins, returns and sign-outs take the store's turns with the address and network that they come from, as the
// links' reads and writes do, so that a crowd of strangers' requests waits behind its own and not an honest player's.
// A user id never begins with a space, so these owners are no account's. Where servers share the store, a job that
// changes the tokens of accounts claims them: two servers' batches would otherwise each hold some of one account's
// token rows and wait for the other's, a wait that crossing orders make a deadlock, which fails both batches. A job
// that writes also claims the counts of its address and network, which it may look at and add to: two servers' batches
// that each looked before the other had committed would each let through all that is left of the bound, and so twice
// the bound together (an address that sent the first sign-ins of new devices on 30 links of each server at once made
// 41 accounts of its 30).
StoreWorker::Job AccountDesk::jobOf(const Session& session, Access access, std::function<AfterCommit(Store&)> run,
                                    std::function<void(const StoreError&)> onFailure,
                                    std::vector<std::string> accounts) const
{
    std::vector<std::string> claims;
    if (_worker.isShared()) {
        std::ranges::sort(accounts);
        accounts.erase(std::ranges::unique(accounts).begin(), accounts.end());
        for (const std::string& uid : accounts) {
            if (!uid.empty())
                claims.push_back(std::string(kTokensClaim) + uid);
        }
        if (access == Access::Write) {
            claims.push_back(std::string(kCountsClaim) + session.address());
            if (session.network() != session.address())
                claims.push_back(std::string(kCountsClaim) + session.network());
        }
    }
    return {.access = access,
            .run = std::move(run),
            .onFailure = std::move(onFailure),
            .owner = " " + session.address(),
            .claims = std::move(claims),
            .address = session.address(),
            .network = session.network()};
}

// The link's earlier token and the account's used least lately past the few that it keeps end as a sign-out ends them:
// the links that hold them are closed, here and, told by the store that servers share, on the others. The earlier
// token is of the account that the job claims for the link, unless a sign-out since has left the link none.
AfterCommit AccountDesk::issueToken(Store& store, const Attempt& attempt, const std::string& uid,
                                    const std::string& linkUid)
{
    const std::string earlier = attempt.session->uid() == linkUid ? attempt.session->tokenDigest() : std::string();
    std::vector<std::string> candidates = tokensUsedLeastLately(store, uid, earlier);
    const size_t pastKept = candidates.size();
    candidates.push_back(earlier);
    // With whether the account's other devices took its place.
    std::vector<std::pair<std::string, bool>> ending;
    for (size_t at = 0; at < candidates.size(); ++at) {
        std::string& digest = candidates[at];
        const std::optional<std::string> owner = digest.empty() ? std::nullopt : store.removeToken(digest);
        if (!owner)
            continue;
        if (store.isShared())
            tellEnded(store, attempt.session->address(), digest, *owner);
        ending.emplace_back(std::move(digest), at < pastKept);
    }
    const std::string token = randomDigits(kSecretLength);
    store.addToken(digestOf(token), uid, _environment.now());
    // Only once its password was right, or it was made: a guess never writes one.
    if (!attempt.email.empty())
        store.keepOwnerAddress(attempt.email, attempt.session->address(), _environment.now());

    // As each server's own counts are below.
    if (attempt.guessCountedAt != 0) {
        const std::string& address = attempt.session->address();
        _sharedGuesses.forgive(store, attempt.email, address, attempt.network, attempt.guessCountedAt,
                               attempt.guessAdmission);
        _sharedAttempts.settle(store, {}, address, attempt.network, attempt.guessCountedAt, attempt.attemptAdmission,
                               attempt.email);
    }
    return [this, attempt, uid, token, ending = std::move(ending)] {
        static const std::string kPastKept = "its account signed in on more than " +
                                             std::to_string(kMaxTokensPerAccount) +
                                             " devices, and this one had been idle longest";
        for (const auto& [digest, isPastKept] : ending)
            endLinksHolding(digest, attempt.session.get(), isPastKept ? kPastKept : kEndedElsewhere);
        // Only the tries of this account from here: an address that knows one password gains no more guesses at others.
        // Its try in all stays counted, but as no failure, so that the owner past the network's share signs in again.
        if (!attempt.email.empty()) {
            forgiveAttemptAtAccount(attempt);
            const std::string& address = attempt.session->address();
            _attempts.settle({}, address, attempt.network);
            _owners.remember(attempt.email, uid, address, _environment.networkOf(address));
        }
        _environment.noticeFrom(attempt.session->address(), attempt.session->address() + " signed in as " + uid);
        signInOn(attempt.session, uid, digestOf(token));
        attempt.session->endSignIn(false);
        attempt.session->answer(
            attempt.id, Answer::success(Variant::Map{{"uid", uid}, {"email", attempt.email}, {"token", token}}));
    };
}

// Another server that signs an account in past the sign-ins that it keeps sees which of its devices here are in use by
// the store alone: a token that a link here has used at least `kTokenFirstUseMark` after its issue is marked used then,
// and again once it has been used `kTokenUseMarkInterval` after its last mark, so that each link in use costs a row
// written for its sign-in and one a minute at most. The links are looked at once a look for sign-outs has been told,
// about once a second however many pages the look reads. The accounts' tokens are claimed as a sign-in claims them, a
// few accounts in a job, of an owner of their own: a mark that steps aside for another server's claim holds up no other
// work of the server's, such as the looks for sign-outs.
void AccountDesk::markTokenUses()
{
    const int64_t now = _environment.now();
    const auto steadyNow = std::chrono::steady_clock::now();
    std::map<std::string, std::vector<Store::IssuedToken>> byAccount;
    {
        const std::lock_guard lock(_linksMutex);
        if (steadyNow < _usesLookedAt + kSignOutLookInterval / 2)
            return;
        _usesLookedAt = steadyNow;
        for (const auto& [digest, weak] : _linksByToken) {
            const auto link = weak.lock();
            if (!link || link->isClosed() || link->tokenDigest() != digest)
                continue;
            const int64_t usedAt =
                now - std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow - link->lastActiveAt()).count();
            const auto [marked, isNew] = _usesMarked.try_emplace(digest, UseMark{.at = usedAt});
            const auto wait = marked->second.isMarked ? kTokenUseMarkInterval : kTokenFirstUseMark;
            if (isNew || usedAt < marked->second.at + wait.count())
                continue;
            marked->second = {.at = usedAt, .isMarked = true};
            byAccount[link->uid()].push_back({.digest = digest, .issued = usedAt});
        }
        // Those of tokens that no link here holds any longer are forgotten now and then.
        if (_usesMarked.size() > 2 * _linksByToken.size() + kMaxTokensPerAccount)
            std::erase_if(_usesMarked, [this](const auto& entry) { return !_linksByToken.contains(entry.first); });
    }
    static const std::string kMarksOwner = " token uses";
    for (auto first = byAccount.begin(); first != byAccount.end();) {
        std::vector<std::string> claims;
        std::vector<Store::IssuedToken> uses;
        for (; first != byAccount.end() && claims.size() < kMaxClaimsPerWrite; ++first) {
            claims.push_back(std::string(kTokensClaim) + first->first);
            std::ranges::move(first->second, std::back_inserter(uses));
        }
        _worker.post({.access = Access::Write,
                      .run = [uses = std::move(uses)](Store& store) -> AfterCommit {
                          store.markTokensUsed(uses);
                          return {};
                      },
                      .owner = kMarksOwner,
                      .claims = std::move(claims)});
    }
}

// A token was last used when it was issued, or when a link here that holds it last had a message in or an answer out,
// whichever came later, so that past the sign-ins that an account keeps, a device that the player is using keeps its
// sign-in however long ago it signed in, and the devices that only stay signed in lose theirs first, the idlest first.
std::vector<std::string> AccountDesk::tokensUsedLeastLately(Store& store, const std::string& uid,
                                                            const std::string& except)
{
    std::vector<Store::IssuedToken> tokens = store.tokensOf(uid, except);
    // Beside the newcomer's.
    constexpr size_t kKept = kMaxTokensPerAccount - 1;
    if (tokens.size() <= kKept)
        return {};
    const int64_t now = _environment.now();
    const auto steadyNow = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(_linksMutex);
        for (Store::IssuedToken& token : tokens) {
            const auto [first, last] = _linksByToken.equal_range(token.digest);
            for (auto entry = first; entry != last; ++entry) {
                const auto link = entry->second.lock();
                if (!link || link->isClosed() || link->tokenDigest() != token.digest)
                    continue;
                const auto idle =
                    std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow - link->lastActiveAt()).count();
                token.issued = std::max(token.issued, now - idle);
            }
        }
    }
    // Those used as lately keep the order of their sign-ins.
    std::ranges::stable_sort(tokens, std::ranges::greater{}, &Store::IssuedToken::issued);
    std::vector<std::string> past;
    for (size_t token = kKept; token < tokens.size(); ++token)
        past.push_back(std::move(tokens[token].digest));
    return past;
}

void AccountDesk::refuse(const Attempt& attempt, int error, const std::string& message)
{
    _environment.noticeFrom(attempt.session->address(), attempt.session->address() + " failed to sign in: " + message);
    const int failures = attempt.session->endSignIn(true);
    attempt.session->answer(attempt.id, Answer::failure(error, message));
    if (failures >= kMaxFailedSignInsPerLink)
        attempt.session->hangUp(std::to_string(kMaxFailedSignInsPerLink) + " sign-ins failed on it");
}

} // namespace service
