#pragma once

#include "platform/engine/services/Workers.h"

#include <string>
#include <string_view>

namespace engine {

struct HttpRequest {
    std::string url;
    // The sender's own mark; it comes back with the response.
    std::string tag;
};

struct HttpResponse {
    HttpRequest request;
    // 0 when no whole HTTP answer came; then `error` says why.
    long status = 0;
    std::string body;
    std::string error;
};

// Sends GET requests side by side. Each callback comes on the main thread, never inside the call, and not at all once
// the client is destroyed.
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    void get(HttpRequest request, Callback callback);

    // Percent-encodes a path for a URL; "/" stays.
    static std::string escapePath(std::string_view path);

private:
    Workers workers_;
};

} // namespace engine
