#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace cloud {
class Connection;
}
namespace firebase {
class App;
}
namespace service {
class Service;
}

// Everything behind the game's sign-in: the service inside this process, with its database file in the profile, or
// the line to a shared server. While it lives it is the installed firebase::App and names the device account's file.
class Backend {
public:
    struct Options {
        std::string profileFolder;
        // "ws://..." or "wss://..."; empty runs the service in this process.
        std::string serverUrl = {};
        // Only for the service in this process: a server has its own list.
        std::vector<std::string> operators = {};
    };

    static constexpr std::chrono::milliseconds kPatience{5000};

    // Throws std::runtime_error, with a message for the player, on a malformed URL or an unusable database file.
    explicit Backend(const Options& options);
    ~Backend();

    // Once a frame, before the game's own update: completes the futures whose answers have arrived.
    void update();
    // In place of update(), for a caller that must not run ahead of the service (the driver, or the program on its
    // way out): also waits for every answer that is due. Nearly free when there is none. False on a time-out.
    bool settle(std::chrono::milliseconds timeout = kPatience);

    // The user id that the device sign-in leads to.
    std::string deviceUserId() const;
    // Empty while nobody is signed in.
    std::string signedInUserId() const;
    // Does nothing with a shared server.
    void addOperator(const std::string& uid);

    // A node as compact JSON with sorted keys. The service in this process is asked past its access rules; a shared
    // server is asked as the signed-in player. These three throw std::runtime_error on a refusal or malformed JSON.
    std::string readJson(const std::string& path);
    void writeJson(const std::string& path, const std::string& json);
    // The form in which readJson would give this value.
    static std::string normalizeJson(const std::string& json);

    void setNetworkUp(bool isUp);
    // For tests that delay or fail requests: see cloud::Connection::setFilter.
    cloud::Connection& connection();

private:
    std::unique_ptr<service::Service> _service;
    std::unique_ptr<firebase::App> _app;
};
