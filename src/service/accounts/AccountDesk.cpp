#include "service/accounts/AccountDesk.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Secrets.h"

#include <algorithm>

namespace service {

using firebase::Variant;
using namespace firebase::auth;
using namespace protocol;
using Access = SqlConnection::Access;
using AfterCommit = StoreWorker::AfterCommit;

namespace {

constexpr int kFailuresPerLink = 30;
constexpr size_t kMaxEmailBytes = 254;
constexpr size_t kMinPasswordBytes = 8;
constexpr size_t kMaxPasswordBytes = 256;
constexpr int64_t kSecondsInAnHour = 60 * 60;
constexpr const char* kHasherBusy = "too many sign-ins are being checked; try again in a minute";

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

} // namespace

AccountDesk::AccountDesk(StoreWorker& worker, const Environment& environment)
    : _worker(worker), _environment(environment), _attemptsByAccount(kMaxPasswordAttemptsPerAccount),
      _attemptsByAddress(kMaxPasswordAttemptsPerAddress),
      _attemptsByNetwork(kMaxPasswordAttemptsPerAddress * environment.addressesPerNetwork),
      _deviceSignIns(environment.deviceSignInsPerAddress),
      _deviceSignInsByNetwork(environment.deviceSignInsPerAddress * environment.addressesPerNetwork),
      _signUps(kMaxSignUpsPerAddressPerHour, kSecondsInAnHour),
      _signUpsByNetwork(kMaxSignUpsPerAddressPerHour * environment.addressesPerNetwork, kSecondsInAnHour)
{
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignUp request)
{
    const Attempt attempt{session, id, lowerCase(std::move(request.email))};
    if (!begin(attempt) || !admitPassword(attempt, request.password))
        return;
    if (request.password.size() < kMinPasswordBytes || request.password.size() > kMaxPasswordBytes)
        return refuse(attempt, kAuthErrorWeakPassword, "a password has 8 to 256 characters");
    if (!admitFrom(_signUps, _signUpsByNetwork, attempt))
        return refuse(attempt, kAuthErrorTooManyRequests,
                      "more than " + std::to_string(kMaxSignUpsPerAddressPerHour) +
                          " new accounts from this address or its network within an hour; try again later");
    const std::string network = _environment.networkOf(session->address());
    if (!_hasher.hash(network, request.password,
                      [this, attempt](const std::string& hash) { addAccount(attempt, hash); }))
        refuse(attempt, kAuthErrorTooManyRequests, kHasherBusy);
}

void AccountDesk::addAccount(const Attempt& attempt, const std::string& passwordHash)
{
    if (passwordHash.empty())
        return refuse(attempt, kAuthErrorFailure, "the service is out of memory");
    const Account account{randomDigits(kUserIdLength), passwordHash};
    post(attempt, Access::Write, [this, attempt, account](Store& store) -> AfterCommit {
        if (store.addAccount(attempt.email, account))
            return issueToken(store, attempt, account.uid);
        return [this, attempt] { refuse(attempt, kAuthErrorEmailAlreadyInUse, "the e-mail address is in use"); };
    });
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignInWithPassword request)
{
    const Attempt attempt{session, id, lowerCase(std::move(request.email))};
    if (!begin(attempt) || !admitPassword(attempt, request.password))
        return;
    post(attempt, Access::Read, [this, attempt, password = std::move(request.password)](Store& store) -> AfterCommit {
        return [this, attempt, password, account = store.findAccount(attempt.email)] {
            if (account)
                checkPassword(attempt, password, *account);
            else
                refuse(attempt, kAuthErrorUserNotFound, "no account has this e-mail address");
        };
    });
}

void AccountDesk::checkPassword(const Attempt& attempt, const std::string& password, const Account& account)
{
    // Others' guesses for this address do not make its owner's own sign-in wait behind them, nor take its place.
    const std::string network = _environment.networkOf(attempt.session->address());
    const std::string checkKey = attempt.email + ' ' + network;
    {
        const std::lock_guard lock(_checksMutex);
        int& waiting = _checksWaiting[checkKey];
        if (waiting >= kMaxPasswordChecksWaiting)
            return refuse(attempt, kAuthErrorTooManyRequests, kHasherBusy);
        ++waiting;
    }
    const auto checked = [this, checkKey] {
        const std::lock_guard lock(_checksMutex);
        if (const auto entry = _checksWaiting.find(checkKey); entry != _checksWaiting.end() && --entry->second <= 0)
            _checksWaiting.erase(entry);
    };
    const auto onChecked = [this, attempt, checked, uid = account.uid](bool matches) {
        checked();
        if (matches)
            post(attempt, Access::Write,
                 [this, attempt, uid](Store& store) { return issueToken(store, attempt, uid); });
        else
            refuse(attempt, kAuthErrorWrongPassword, "the password is wrong");
    };
    if (!_hasher.verify(network, password, account.passwordHash, onChecked)) {
        checked();
        refuse(attempt, kAuthErrorTooManyRequests, kHasherBusy);
    }
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignInWithDevice request)
{
    const Attempt attempt{session, id};
    if (!begin(attempt))
        return;
    if (!isWellFormedSecret(request.secret))
        return refuse(attempt, kAuthErrorInvalidCredential, "the device secret is malformed");
    // Each makes a token, and a new secret a new account.
    if (!admitFrom(_deviceSignIns, _deviceSignInsByNetwork, attempt))
        return refuse(attempt, kAuthErrorTooManyRequests,
                      perMinute(_environment.deviceSignInsPerAddress, "device sign-ins from this address"));
    post(attempt, Access::Write,
         [this, attempt, uid = deviceUserId(request.secret)](Store& store) { return issueToken(store, attempt, uid); });
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, Resume request)
{
    const Attempt attempt{session, id};
    if (!begin(attempt))
        return;
    post(attempt, Access::Read, [this, attempt, digest = digestOf(request.token)](Store& store) -> AfterCommit {
        return [this, attempt, digest, uid = store.findTokenOwner(digest)] {
            if (!uid)
                return refuse(attempt, kAuthErrorInvalidUserToken, "the sign-in is no longer valid");
            _environment.noticeFrom(attempt.session->address(), attempt.session->address() + " is back as " + *uid);
            signInOn(attempt.session, *uid, digest);
            attempt.session->endSignIn(false);
            attempt.session->answer(attempt.id, Answer::success());
        };
    });
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignOut request)
{
    if (const std::string uid = session->uid(); !uid.empty())
        _environment.noticeFrom(session->address(), uid + " signed out");
    session->setUser({}, {});

    // The token is gone for every link that took it up: they are closed, and the game signs in anew on them.
    const auto revoke = [this, session, id, digest = digestOf(request.token)](Store& store) -> AfterCommit {
        store.removeToken(digest);
        return [this, session, id, digest] {
            endLinksHolding(digest, *session);
            session->answer(id, Answer::success());
        };
    };
    const auto fail = [session, id](const StoreError&) {
        session->answer(id, Answer::failure(kAuthErrorFailure, "the token could not be revoked"));
    };
    _worker.post({Access::Write, revoke, fail});
}

std::string AccountDesk::attemptKey(const Attempt& attempt)
{
    // Counted with the address, so that someone else's guesses do not lock the owner out. No address holds a blank.
    return attempt.email + ' ' + attempt.session->address();
}

bool AccountDesk::admitFrom(Throttle& byAddress, Throttle& byNetwork, const Attempt& attempt)
{
    const std::string& address = attempt.session->address();
    const int64_t now = _environment.seconds();
    return byAddress.admit(address, now) && byNetwork.admit(_environment.networkOf(address), now);
}

void AccountDesk::signInOn(const SessionPtr& session, const std::string& uid, const std::string& tokenDigest)
{
    session->setUser(uid, tokenDigest);
    constexpr size_t kSweepAbove = 10'000;
    const std::lock_guard lock(_linksMutex);
    if (_linksByToken.size() > kSweepAbove)
        std::erase_if(_linksByToken, [](const auto& entry) {
            const auto link = entry.second.lock();
            return !link || link->isClosed() || link->tokenDigest() != entry.first;
        });
    _linksByToken.emplace(tokenDigest, session);
}

void AccountDesk::endLinksHolding(const std::string& tokenDigest, const Session& except)
{
    std::vector<SessionPtr> holders;
    {
        const std::lock_guard lock(_linksMutex);
        const auto [first, last] = _linksByToken.equal_range(tokenDigest);
        for (auto entry = first; entry != last; ++entry) {
            if (const auto link = entry->second.lock(); link && link.get() != &except)
                holders.push_back(link);
        }
        _linksByToken.erase(first, last);
    }
    for (const SessionPtr& link : holders) {
        if (link->tokenDigest() == tokenDigest)
            link->hangUp("its sign-in was ended on another link");
    }
}

bool AccountDesk::begin(const Attempt& attempt)
{
    if (attempt.session->beginSignIn())
        return true;
    attempt.session->hangUp("two sign-ins at once");
    return false;
}

bool AccountDesk::admitPassword(const Attempt& attempt, const std::string& password)
{
    const int64_t now = _environment.seconds();
    if (attempt.email.empty())
        refuse(attempt, kAuthErrorMissingEmail, "the e-mail address is missing");
    else if (!isWellFormedEmail(attempt.email))
        refuse(attempt, kAuthErrorInvalidEmail, "the e-mail address is malformed");
    else if (password.empty())
        refuse(attempt, kAuthErrorMissingPassword, "the password is missing");
    else if (!admitFrom(_attemptsByAddress, _attemptsByNetwork, attempt))
        refuse(attempt, kAuthErrorTooManyRequests,
               perMinute(kMaxPasswordAttemptsPerAddress, "sign-ins with a password from this address"));
    else if (!_attemptsByAccount.admit(attemptKey(attempt), now))
        refuse(attempt, kAuthErrorTooManyRequests,
               perMinute(kMaxPasswordAttemptsPerAccount, "sign-ins for this account from this address"));
    else
        return true;
    return false;
}

void AccountDesk::post(const Attempt& attempt, Access access, std::function<AfterCommit(Store&)> run)
{
    _worker.post({access, std::move(run), [this, attempt](const StoreError&) {
                      refuse(attempt, kAuthErrorFailure, "the database is damaged, full or out of reach");
                  }});
}

AfterCommit AccountDesk::issueToken(Store& store, const Attempt& attempt, const std::string& uid)
{
    const std::string token = randomDigits(kSecretLength);
    store.removeToken(attempt.session->tokenDigest());
    store.addToken(digestOf(token), uid, _environment.now());
    store.keepNewestTokens(uid, kMaxTokensPerAccount);

    return [this, attempt, uid, token] {
        // Only the tries of this account from here: an address that knows one password gains no more guesses at others.
        if (!attempt.email.empty())
            _attemptsByAccount.forgive(attemptKey(attempt));
        _environment.noticeFrom(attempt.session->address(), attempt.session->address() + " signed in as " + uid);
        signInOn(attempt.session, uid, digestOf(token));
        attempt.session->endSignIn(false);
        attempt.session->answer(
            attempt.id, Answer::success(Variant::Map{{"uid", uid}, {"email", attempt.email}, {"token", token}}));
    };
}

void AccountDesk::refuse(const Attempt& attempt, int error, const std::string& message)
{
    _environment.noticeFrom(attempt.session->address(), attempt.session->address() + " failed to sign in: " + message);
    const int failures = attempt.session->endSignIn(true);
    attempt.session->answer(attempt.id, Answer::failure(error, message));
    if (failures >= kFailuresPerLink)
        attempt.session->hangUp("too many failed sign-ins");
}

} // namespace service
