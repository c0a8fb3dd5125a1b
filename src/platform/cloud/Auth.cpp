/*
 * Signs accounts in and out over the connection and keeps the session both in memory and in a
 * file. The sign-in calls share signIn, whose answer reaches keepSession before the future
 * completes. SignOut and a refused token both end in forgetSession, which clears user, token and
 * file together.
 */
#include "platform/cloud/Auth.h"

#include "platform/cloud/Connection.h"
#include "platform/cloud/PrivateFile.h"
#include "platform/protocol/Secrets.h"

#include <cstdio>
#include <sstream>

namespace firebase::auth {

Auth::Auth(cloud::Connection& connection, std::string sessionFile)
    : _connection(connection), _sessionFile(std::move(sessionFile))
{
    // The saved session is read first, so that the connection receives its token. The handler
    // compares tokens so that a late refusal of an old one does not end a newer session.
    restoreSession();
    _connection.useToken(_token, [this](const std::string& refused) {
        if (refused == _token)
            forgetSession();
    });
}

Auth* Auth::GetAuth(App* app, InitResult* result)
{
    if (result)
        *result = app ? kInitResultSuccess : kInitResultFailedMissingDependency;
    return app ? &app->auth() : nullptr;
}

Future<User*> Auth::CreateUserWithEmailAndPassword(const std::string& email, const std::string& password)
{
    return _lastJoin = signIn({.body = protocol::SignUp{email, password}});
}

Future<User*> Auth::SignInWithEmailAndPassword(const std::string& email, const std::string& password)
{
    return _lastEmailSignIn = signIn({.body = protocol::SignInWithPassword{email, password}});
}

Future<User*> Auth::SignInWithCredential(const Credential& credential)
{
    if (credential.provider == Credential::Provider::Device)
        return _lastCredentialSignIn = signIn({.body = protocol::SignInWithDevice{credential.secret}});
    return _lastCredentialSignIn = signIn({.body = protocol::SignInWithPassword{credential.email, credential.secret}});
}

void Auth::SignOut()
{
    if (!current_user())
        return;
    // The request takes the token before forgetSession clears it. Nobody waits for the answer, so
    // the completion is empty.
    _connection.send(protocol::SignOut{_token}, [](const protocol::Answer&) {});
    forgetSession();
}

Future<User*> Auth::signIn(protocol::Request request)
{
    const Promise<User*> promise;
    _connection.send(std::move(request.body), [this, promise](const protocol::Answer& answer) {
        if (answer.error != kAuthErrorNone)
            return promise.fail(answer.error, answer.message);
        const Variant& account = answer.value;
        // The session is stored before the promise succeeds, so whoever waits finds the user
        // filled in. Each result points to the same _user, whose contents change with the next
        // sign-in or sign-out.
        keepSession(account.child("uid").text(), account.child("email").text(), account.child("token").text());
        promise.succeed(&_user);
    });
    return promise.future();
}

// The session file holds three lines: the token, the user id and the e-mail address.
void Auth::restoreSession()
{
    std::istringstream lines(cloud::readPrivateFile(_sessionFile).value_or(""));
    std::getline(lines, _token);
    std::getline(lines, _user._uid);
    std::getline(lines, _user._email);
    // A missing file reads as empty text and fails here. The e-mail line of a device account is
    // empty but still ends in a line break, so it counts as read. On failure both token and user
    // are cleared, never just one.
    if (!lines || !protocol::isWellFormedSecret(_token)) {
        _token.clear();
        _user = {};
    }
}

void Auth::keepSession(std::string uid, std::string email, std::string token)
{
    _user._uid = std::move(uid);
    _user._email = std::move(email);
    _token = std::move(token);
    const std::string lines = _token + '\n' + _user._uid + '\n' + _user._email + '\n';
    // When the write fails, the session still holds for this run.
    if (!_sessionFile.empty() && !cloud::writePrivateFile(_sessionFile, lines))
        std::fprintf(stderr, "Cannot write %s; the next start will ask to sign in again.\n", _sessionFile.c_str());
}

void Auth::forgetSession()
{
    _user = {};
    _token.clear();
    std::remove(_sessionFile.c_str());
}

} // namespace firebase::auth
