/*
 * Turns each request into an HttpTransfer on a worker thread, collects the body there and passes
 * the finished response to the main thread through Workers::deliver.
 */
#include "platform/engine/services/HttpClient.h"

#include "platform/engine/services/HttpTransfer.h"

#include <cctype>
#include <cstdio>

namespace engine {

void HttpClient::get(HttpRequest request, Callback callback)
{
    // The job may use `this` because destroying workers_ waits for its thread.
    workers_.start([this, request = std::move(request), callback = std::move(callback)] {
        HttpResponse response;
        response.request = request;
        const auto keep = [&response](std::string_view bytes, long, int64_t) {
            response.body += bytes;
            return true;
        };
        const auto result = HttpTransfer{request.url, 0, keep, &workers_.cancelled()}.run();
        // A transfer that breaks off midway may already have status 200; clearing it lets a
        // nonzero status mean a whole answer.
        response.status = result.errorCode == 0 ? result.status : 0;
        response.error = result.error;
        workers_.deliver([callback, response = std::move(response)] { callback(response); });
    });
}

std::string HttpClient::escapePath(std::string_view path)
{
    constexpr std::string_view kPlainSigns = "-._~/";
    std::string escaped;
    // Unsigned, so bytes from 128 up do not turn negative for isalnum and "%02X". A space becomes
    // "%20".
    for (const unsigned char byte : path) {
        char code[sizeof "%FF"];
        const bool plain = (isascii(byte) && std::isalnum(byte)) || kPlainSigns.find(byte) != std::string_view::npos;
        std::snprintf(code, sizeof code, plain ? "%c" : "%%%02X", byte);
        escaped += code;
    }
    return escaped;
}

} // namespace engine
