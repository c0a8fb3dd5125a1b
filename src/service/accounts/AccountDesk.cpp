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
      _attemptsByAddress(kMaxPasswordAttemptsPerAddress), _deviceSignIns(environment.deviceSignInsPerAddress)
{
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignUp request)
{
    const Attempt attempt{session, id, lowerCase(std::move(request.email))};
    if (!begin(attempt) || !admitPassword(attempt, request.password))
        return;
    if (request.password.size() < kMinPasswordBytes || request.password.size() > kMaxPasswordBytes)
        return refuse(attempt, kAuthErrorWeakPassword, "a password has 8 to 256 characters");
    if (!_hasher.hash(request.password, [this, attempt](const std::string& hash) { addAccount(attempt, hash); }))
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
    const auto onChecked = [this, attempt, uid = account.uid](bool matches) {
        if (matches)
            post(attempt, Access::Write,
                 [this, attempt, uid](Store& store) { return issueToken(store, attempt, uid); });
        else
            refuse(attempt, kAuthErrorWrongPassword, "the password is wrong");
    };
    if (!_hasher.verify(password, account.passwordHash, onChecked))
        refuse(attempt, kAuthErrorTooManyRequests, kHasherBusy);
}

void AccountDesk::serve(const SessionPtr& session, uint64_t id, SignInWithDevice request)
{
    const Attempt attempt{session, id};
    if (!begin(attempt))
        return;
    if (!isWellFormedSecret(request.secret))
        return refuse(attempt, kAuthErrorInvalidCredential, "the device secret is malformed");
    // Each makes a token, and a new secret a new account.
    if (!_deviceSignIns.admit(attempt.session->address(), _environment.seconds()))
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
            attempt.session->setUser(*uid, digest);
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

    const auto revoke = [session, id, digest = digestOf(request.token)](Store& store) -> AfterCommit {
        store.removeToken(digest);
        return [session, id] { session->answer(id, Answer::success()); };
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
    else if (!_attemptsByAddress.admit(attempt.session->address(), now))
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
        if (!attempt.email.empty()) {
            _attemptsByAddress.forgive(attempt.session->address());
            _attemptsByAccount.forgive(attemptKey(attempt));
        }
        _environment.noticeFrom(attempt.session->address(), attempt.session->address() + " signed in as " + uid);
        attempt.session->setUser(uid, digestOf(token));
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
