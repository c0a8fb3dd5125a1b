#pragma once

#include <string>

namespace firebase::auth {

// What proves who a player is: an e-mail address and its password, or the secret of a device account.
struct Credential {
    enum class Provider { Email, Device };

    Provider provider = Provider::Email;
    std::string email;
    std::string secret;
};

struct EmailAuthProvider {
    static Credential GetCredential(const std::string& email, const std::string& password)
    {
        return {Credential::Provider::Email, email, password};
    }
};

// Takes the code that the device sign-in hands out.
struct PlayGamesAuthProvider {
    static Credential GetCredential(const std::string& serverAuthCode)
    {
        return {Credential::Provider::Device, {}, serverAuthCode};
    }
};

} // namespace firebase::auth
