/*
 * Performs one GET with a libcurl easy handle and blocks until it ends. run() puts a Running on
 * its stack and gives curl a pointer to it; through that the two C callbacks reach the
 * HttpTransfer and the handle. curl calls them from within curl_easy_perform, so onBody runs on
 * the thread that called run().
 */
#include "platform/engine/services/HttpTransfer.h"

#include <curl/curl.h>

#include <memory>

namespace engine {
namespace {

constexpr long kPatienceSeconds = 30;

struct Running {
    const HttpTransfer& transfer;
    CURL* handle;
};

long statusOf(CURL* handle)
{
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// curl passes 1 as the unnamed size, so `count` is the number of bytes. Answering a different
// number makes curl stop with a write error, which is how a false from onBody ends the transfer.
size_t takeBody(char* bytes, size_t, size_t count, void* context)
{
    const auto& running = *static_cast<Running*>(context);
    curl_off_t length = -1;
    curl_easy_getinfo(running.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return running.transfer.onBody({bytes, count}, statusOf(running.handle), length) ? count : 0;
}

// curl also calls this while no data arrives, so a stalled transfer can still be cancelled. A
// nonzero answer stops it.
int shouldGiveUp(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancelled = static_cast<Running*>(context)->transfer.cancelled;
    return cancelled && *cancelled;
}

} // namespace

HttpTransfer::Result HttpTransfer::run() const
{
    const std::unique_ptr<CURL, void (*)(CURL*)> owner(curl_easy_init(), curl_easy_cleanup);
    CURL* handle = owner.get();
    Running running{*this, handle};

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // Transfers run on several threads, while signals, which curl may otherwise use for timeouts,
    // concern the whole process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kPatienceSeconds);
    // Together with the next option this gives up after 30 seconds below one byte per second. The
    // total time has no limit, so a slow but steady download can finish.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kPatienceSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &running);
    // curl calls the progress function only when this is 0.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, shouldGiveUp);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &running);
    // 100 gives the range "100-", from byte 100 to the end. A server may ignore it and send
    // everything with status 200 instead of 206, so onBody has to look at the status.
    if (resumeFrom > 0)
        curl_easy_setopt(handle, CURLOPT_RANGE, (std::to_string(resumeFrom) + "-").c_str());

    const CURLcode code = curl_easy_perform(handle);
    // An HTTP error is still a completed transfer: a 404 gives status 404 with errorCode 0.
    return {statusOf(handle), code, code == CURLE_OK ? "" : curl_easy_strerror(code)};
}

} // namespace engine
