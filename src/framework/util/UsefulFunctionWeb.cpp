#include "framework/util/UsefulFunction.h"

#include "framework/core/Log.h"

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace {

constexpr long kTimeoutSeconds = 30;

std::size_t appendChunk(char* data, std::size_t size, std::size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// Posts the form, or gets the page when there is none. Answers the reply if the transfer succeeded.
std::optional<std::string> transfer(const std::string& address, const std::string* form)
{
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> formHeaders(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"), &curl_slist_free_all);
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return std::nullopt;

    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &appendChunk);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    if (form) {
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, formHeaders.get());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, form->c_str());
    }
    if (const CURLcode result = curl_easy_perform(curl.get()); result != CURLE_OK) {
        g_network("curl_easy_perform returned %d", static_cast<int>(result));
        return std::nullopt;
    }
    return reply;
}

} // namespace

bool __UsefulFunction::isInternetConnected(const std::string& probeAddress)
{
    return transfer(probeAddress, nullptr).has_value();
}

std::string __UsefulFunction::downloadJSON(const std::string& address, const std::string& formData)
{
    return transfer(address, &formData).value_or("");
}
