#include "platform/cloud/ServerAddress.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace cloud {

namespace {

bool isPort(const std::string& text)
{
    uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The 16-bit type rejects 65536 and above, and the check of the end rejects "80a", where
    // reading stops early.
    return error == std::errc() && end == text.data() + text.size() && port > 0;
}

} // namespace

ServerAddress ServerAddress::parse(const std::string& url)
{
    const std::runtime_error malformed("\"" + url + "\" is not a server address like ws://host:port or wss://host");
    ServerAddress address;
    address.isSecure = url.starts_with("wss://");
    if ((!address.isSecure && !url.starts_with("ws://")) || std::ranges::any_of(url, [](char c) { return c <= ' '; }))
        throw malformed;

    const size_t start = url.find("//") + 2;
    // Without a slash the search gives npos, which the minimum turns into the end of the text.
    const size_t end = std::min(url.find('/', start), url.size());
    address.path = end < url.size() ? url.substr(end) : "/";
    address.host = url.substr(start, end - start);
    address.port = address.isSecure ? "443" : "80";
    // A closing bracket at the end means that the colons belong to an IPv6 host: "[::1]" keeps the
    // default port, while "[::1]:8080" splits at its last colon.
    if (const size_t colon = address.host.rfind(':'); colon != std::string::npos && !address.host.ends_with(']')) {
        address.port = address.host.substr(colon + 1);
        address.host.erase(colon);
    }
    if (address.host.starts_with('[') && address.host.ends_with(']'))
        address.host = address.host.substr(1, address.host.size() - 2);
    for (char& c : address.host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Also catches what the split left in the host, such as a user name before "@" or a query that
    // follows without a slash.
    if (address.host.empty() || address.host.find_first_of("@[]?#") != std::string::npos || !isPort(address.port))
        throw malformed;
    return address;
}

std::string ServerAddress::url() const
{
    return (isSecure ? "wss://" : "ws://") + authority() + path;
}

std::string ServerAddress::authority() const
{
    // Once parsed, the host has no brackets, so a colon in it marks an IPv6 address that needs
    // them back.
    return (host.find(':') == std::string::npos ? host : '[' + host + ']') + ':' + port;
}

} // namespace cloud
