/*
 * Fetches a file on a worker into a partial file and renames that to the target once the transfer
 * has succeeded. Bytes left from an earlier try are kept, and the transfer is told how many there
 * are. Progress and results go through workers_.deliver with copies of the task and figures, as
 * the locals they come from may be gone by then.
 */
#include "platform/engine/services/Downloader.h"

#include "platform/engine/services/Files.h"
#include "platform/engine/services/HttpTransfer.h"

#include <algorithm>
#include <fstream>

namespace engine {
namespace {

constexpr long kWhole = 200;
constexpr long kRest = 206;
constexpr long kNoSuchRange = 416;

// Without a slash, npos + 1 is 0 and the prefix goes to the very front.
std::string partialPathOf(std::string target)
{
    return target.insert(target.rfind('/') + 1, "temp_");
}

// A callback may destroy the downloader, and with it the original.
template <typename Callback, typename... Arguments>
void callCopy(Callback callback, const Arguments&... arguments)
{
    if (callback)
        callback(arguments...);
}

} // namespace

void Downloader::start(DownloadTask task)
{
    workers_.start([this, task = std::move(task)] { download(task); });
}

void Downloader::download(const DownloadTask& task)
{
    const std::string partial = partialPathOf(task.targetPath);
    const int64_t kept = std::max<int64_t>(Files::size(partial), 0);
    std::ofstream file(partial, std::ios::binary | std::ios::app);
    int64_t start = kept;
    int64_t added = 0;

    const auto store = [&](std::string_view bytes, long status, int64_t length) {
        // The body of an error answer must not end up in the file; its status is reported after
        // the transfer.
        if (status != kWhole && status != kRest)
            return true;
        if (status == kWhole && start > 0) {
            // The server sends everything again.
            file = std::ofstream(partial, std::ios::binary | std::ios::trunc);
            // Cleared so that the next piece does not empty the file again.
            start = 0;
        }
        const auto count = static_cast<int64_t>(bytes.size());
        added += count;
        // With 400 bytes kept and a length of 600, the first 100 bytes report 500 of 1000. If the
        // length is smaller than what has come, max keeps the expected total from falling below
        // the received one.
        workers_.deliver([this, task, count, received = start + added, expected = start + std::max(length, added)] {
            callCopy(onProgress, task, count, received, expected);
        });
        return file.write(bytes.data(), count).good();
    };
    const auto result = HttpTransfer{task.url, kept, store, &workers_.cancelled()}.run();
    // Writes out what is still buffered, so a failure there shows in the check of file below.
    file.close();

    // The server has nothing from that offset on, so the kept bytes go and the download starts
    // over. If the partial file cannot be removed, the checks below report the failure.
    if (result.status == kNoSuchRange && kept > 0 && Files::remove(partial))
        download(task);
    else if (!file)
        fail(task, kFileError, 0, "cannot write " + partial);
    else if (result.errorCode != 0)
        fail(task, kTransferError, result.errorCode, result.error);
    else if (result.status != kWhole && result.status != kRest)
        fail(task, kStatusError, static_cast<int>(result.status), "HTTP status " + std::to_string(result.status));
    else if (!Files::rename(partial, task.targetPath))
        fail(task, kFileError, 0, "cannot write " + task.targetPath);
    else
        workers_.deliver([this, task] { callCopy(onSuccess, task); });
}

void Downloader::fail(const DownloadTask& task, ErrorCode code, int internalCode, std::string message)
{
    workers_.deliver([=, this] { callCopy(onError, task, code, internalCode, message); });
}

} // namespace engine
