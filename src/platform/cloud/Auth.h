#pragma once

#include "platform/cloud/App.h"
#include "platform/cloud/Credential.h"
#include "platform/cloud/Future.h"
#include "platform/protocol/Errors.h"

#include <string>

namespace protocol {
struct Request;
}

namespace firebase::auth {

// The signed-in account. A device account has no e-mail address.
class User {
public:
    const std::string& uid() const { return _uid; }
    const std::string& email() const { return _email; }
    std::string display_name() const { return _email.empty() ? "Device account" : _email; }

private:
    friend class Auth;

    std::string _uid;
    std::string _email;
};

// Signs the player in and out. The user stays signed in over a restart, through a token kept in the session file.
// Futures fail with an AuthError; with the service out of reach that is kAuthErrorNetworkRequestFailed.
class Auth {
public:
    Auth(cloud::Connection& connection, std::string sessionFile);

    // Null, with a failed result, when there is no app.
    static Auth* GetAuth(App* app, InitResult* result = nullptr);

    // Null while nobody is signed in.
    User* current_user() { return _user._uid.empty() ? nullptr : &_user; }

    Future<User*> CreateUserWithEmailAndPassword(const std::string& email, const std::string& password);
    Future<User*> CreateUserWithEmailAndPasswordLastResult() const { return _lastJoin; }

    Future<User*> SignInWithEmailAndPassword(const std::string& email, const std::string& password);
    Future<User*> SignInWithEmailAndPasswordLastResult() const { return _lastEmailSignIn; }

    Future<User*> SignInWithCredential(const Credential& credential);
    Future<User*> SignInWithCredentialLastResult() const { return _lastCredentialSignIn; }

    // Forgets the user at once, and revokes the token after the writes that are still waiting.
    void SignOut();

private:
    Future<User*> signIn(protocol::Request request);
    void restoreSession();
    void keepSession(std::string uid, std::string email, std::string token);
    void forgetSession();

    cloud::Connection& _connection;
    std::string _sessionFile;
    User _user;
    std::string _token;
    Future<User*> _lastJoin;
    Future<User*> _lastEmailSignIn;
    Future<User*> _lastCredentialSignIn;
};

} // namespace firebase::auth
