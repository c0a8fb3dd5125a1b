/*
 * Gives the game one way to its accounts and data over either of two lines, chosen once in the
 * constructor by whether a server URL is set. Both choices end in a transport that is handed to a
 * firebase::App, so sign-in works the same after that. The JSON methods branch again on _service:
 * when it is set they call it directly, otherwise they go through the app's database and wait in
 * settle() for the future.
 */
#include "apps/launcher/Backend.h"

#include "platform/cloud/Auth.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/SocketTransport.h"
#include "platform/device/GoogleSignIn.h"
#include "platform/engine/base/Clock.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Secrets.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"

#include <cstdio>
#include <filesystem>

namespace {

service::Environment gameEnvironment()
{
    using Severity = service::Environment::Severity;
    // Only errors reach stderr; lines of other severities are dropped here.
    return {engine::Clock::milliseconds, [](Severity severity, const std::string& line) {
                if (severity == Severity::Error)
                    std::fprintf(stderr, "%s\n", line.c_str());
            }};
}

// Each server gets its own token and device secret, so none can pose as the player to another.
std::filesystem::path folderOfServer(const std::filesystem::path& profile, const cloud::ServerAddress& address)
{
    // A URL holds slashes and colons, so the folder is named by the first 16 characters of its
    // digest. Another length or another spelling of the URL leads to another folder, and so to a
    // new session and device secret.
    constexpr size_t kDigits = 16;
    return profile / "servers" / protocol::digestOf(address.url()).substr(0, kDigits);
}

// For use after settle(), which may run out of time: a future that is still pending is reported
// first, since its error means nothing until it is complete.
template <class T>
void throwUnlessSucceeded(const firebase::Future<T>& future)
{
    if (future.status() != firebase::kFutureStatusComplete)
        throw std::runtime_error("the server does not answer");
    if (future.error() != 0)
        throw std::runtime_error(future.error_message());
}

} // namespace

Backend::Backend(const Options& options)
{
    std::filesystem::path folder = options.profileFolder;
    std::shared_ptr<protocol::Transport> transport;
    if (options.serverUrl.empty()) {
        std::filesystem::create_directories(folder);
        // _service is declared before _app, so the app and the transport it was given are
        // destroyed while the service still exists.
        _service = std::make_unique<service::Service>(
            service::Service::Options{folder / "database.sqlite", options.operators, gameEnvironment()});
        transport = std::make_shared<service::EmbeddedTransport>(*_service);
    } else {
        const auto address = cloud::ServerAddress::parse(options.serverUrl);
        folder = folderOfServer(folder, address);
        transport = std::make_shared<cloud::SocketTransport>(address);
    }

    _app = std::make_unique<firebase::App>(std::move(transport), folder / "session");
    firebase::App::Install(_app.get());
    google::signin::GoogleSignIn::SetSecretFile(folder / "device-secret");
}

// Defined here because the header only declares the types that the two unique_ptr members delete.
Backend::~Backend() = default;

void Backend::update()
{
    _app->Update();
}

bool Backend::settle(std::chrono::milliseconds timeout)
{
    return connection().settle(timeout);
}

std::string Backend::deviceUserId() const
{
    return google::signin::GoogleSignIn::GetDeviceUserId();
}

std::string Backend::signedInUserId() const
{
    const firebase::auth::User* user = _app->auth().current_user();
    return user ? user->uid() : std::string();
}

void Backend::addOperator(const std::string& uid)
{
    if (_service)
        _service->addOperator(uid);
}

std::string Backend::readJson(const std::string& path)
{
    if (_service)
        return protocol::toJson(_service->read(path));
    const auto read = _app->database().GetReference(path).GetValue();
    // The result of settle() can be ignored, because a time-out leaves the future incomplete and
    // the next line throws.
    settle();
    throwUnlessSucceeded(read);
    return protocol::toJson(read.result()->value());
}

void Backend::writeJson(const std::string& path, const std::string& json)
{
    // Parsed before the branch, so malformed JSON throws before anything is written or sent.
    const firebase::Variant value = protocol::fromJson(json);
    if (_service)
        return _service->write(path, value);
    const auto write = _app->database().GetReference(path).SetValue(value);
    settle();
    throwUnlessSucceeded(write);
}

std::string Backend::normalizeJson(const std::string& json)
{
    // Goes through the same toJson as readJson, so the two texts can be compared directly.
    return protocol::toJson(protocol::fromJson(json));
}

void Backend::setNetworkUp(bool isUp)
{
    connection().setNetworkUp(isUp);
}

cloud::Connection& Backend::connection()
{
    return _app->connection();
}
