/*
 * Signs in with a secret kept in a file, which is made on first use. SetSecretFile has to come
 * first, because an empty path makes both GetDeviceUserId and SignIn fail. Both read the file anew
 * through loadOrMakeSecret, and SignIn finishes at once, leaving its result in _lastResult.
 */
#include "platform/device/GoogleSignIn.h"

#include "platform/cloud/PrivateFile.h"
#include "platform/protocol/Secrets.h"

#include <cstdio>
#include <filesystem>

namespace google::signin {

namespace {

std::string& secretFile()
{
    static std::string path;
    return path;
}

// Empty on failure. The secret is the only key to the account, so a file that cannot be used is never replaced.
std::string loadOrMakeSecret()
{
    const std::string& path = secretFile();
    if (path.empty())
        return {};

    std::error_code error;
    // When the check itself fails, error is set and nothing is written, as a file may be there
    // after all.
    if (!std::filesystem::exists(path, error) && !error)
        cloud::writePrivateFile(path, protocol::randomDigits(protocol::kSecretLength) + '\n');

    // Reading back what was just written means that a secret which did not reach the file is not
    // used.
    std::string secret = cloud::readPrivateFile(path).value_or("");
    // If only line ends are left, npos + 1 wraps to 0 and the whole string is erased.
    secret.erase(secret.find_last_not_of("\r\n") + 1);
    if (protocol::isWellFormedSecret(secret))
        return secret;
    std::fprintf(stderr, "The device account's file %s is damaged or cannot be written.\n", path.c_str());
    return {};
}

} // namespace

void GoogleSignIn::SetSecretFile(std::string path)
{
    secretFile() = std::move(path);
}

std::string GoogleSignIn::GetDeviceUserId()
{
    const std::string secret = loadOrMakeSecret();
    return secret.empty() ? secret : protocol::deviceUserId(secret);
}

const GoogleSignInFuture& GoogleSignIn::SignIn()
{
    const std::string secret = loadOrMakeSecret();
    _lastResult._isPending = false;
    _lastResult._status = secret.empty() ? GoogleSignInFuture::kInternalError : GoogleSignInFuture::kSuccess;
    _lastResult._user._serverAuthCode = _configuration.request_auth_code ? secret : std::string();
    return _lastResult;
}

} // namespace google::signin
