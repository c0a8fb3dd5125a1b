#pragma once

#include <string>
#include <vector>

namespace google::signin {

class GoogleSignInUser {
public:
    // Proves the account to the service. It is a secret: never log or show it.
    const char* GetServerAuthCode() const { return _serverAuthCode.c_str(); }

private:
    friend class GoogleSignIn;

    std::string _serverAuthCode;
};

// The outcome of the last device sign-in; pending until one has been asked for.
class GoogleSignInFuture {
public:
    enum StatusCode : int { kSuccess = 0, kInternalError = 8 };

    bool Pending() const { return _isPending; }
    int Status() const { return _status; }
    // Null unless the sign-in has succeeded.
    const GoogleSignInUser* Result() const { return !_isPending && _status == kSuccess ? &_user : nullptr; }

private:
    friend class GoogleSignIn;

    bool _isPending = true;
    int _status = kSuccess;
    GoogleSignInUser _user;
};

// The platform's one-tap sign-in. On the desktop that is the device account: a random secret kept in the profile,
// which gives the same user id every time.
class GoogleSignIn {
public:
    // The device account heeds only request_auth_code; the rest is for platforms with a sign-in screen.
    struct Configuration {
        bool use_game_signin = false;
        std::string web_client_id;
        bool request_auth_code = false;
        bool force_token_refresh = false;
        bool request_email = false;
        bool request_id_token = false;
        bool hide_ui_popups = false;
        std::string account_name;
        std::vector<std::string> additional_scopes;
    };

    // Where the secret is kept; the program says so before the game starts.
    static void SetSecretFile(std::string path);
    // The user id that signing in leads to; empty when the secret can be neither read nor made.
    static std::string GetDeviceUserId();

    void Configure(const Configuration& configuration) { _configuration = configuration; }

    const GoogleSignInFuture& SignIn();
    const GoogleSignInFuture& GetLastSignInResult() const { return _lastResult; }

private:
    Configuration _configuration;
    GoogleSignInFuture _lastResult;
};

} // namespace google::signin
