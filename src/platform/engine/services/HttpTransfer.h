#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// One blocking HTTP GET, for the worker threads of HttpClient and Downloader.
struct HttpTransfer {
    struct Result {
        // 0 when no HTTP answer came.
        long status = 0;
        // 0 when the whole body arrived.
        int errorCode = 0;
        std::string error;
    };

    std::string url;
    // Asks for the body from this byte on.
    int64_t resumeFrom = 0;
    // Takes each piece of the body with the answer's status and announced length (-1 if none); false gives up.
    std::function<bool(std::string_view bytes, long status, int64_t length)> onBody;
    const std::atomic<bool>* cancelled = nullptr;

    Result run() const;
};

} // namespace engine
