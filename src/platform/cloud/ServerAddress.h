#pragma once

#include <string>

namespace cloud {

// Where a shared server is, taken from a URL of the form ws://host[:port][/path] or wss://host[:port][/path].
struct ServerAddress {
    // Throws std::runtime_error for any other form.
    static ServerAddress parse(const std::string& url);

    // The same for every spelling of one address.
    std::string url() const;
    // host:port, with an IPv6 host in brackets.
    std::string authority() const;

    bool isSecure = false;
    std::string host;
    std::string port;
    std::string path;
};

} // namespace cloud
