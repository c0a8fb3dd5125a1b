#pragma once

#include "platform/engine/services/Workers.h"

#include <cstdint>
#include <string>

namespace engine {

struct DownloadTask {
    std::string identifier;
    std::string url;
    std::string targetPath;
};

// Downloads large files. The bytes gather in "temp_<name>" beside the target, which appears only when it is whole.
// Destroying the downloader cancels; a later task for the same target goes on where that one stopped. Callbacks come
// on the main thread, never inside the call.
class Downloader {
public:
    enum ErrorCode { kFileError = -1, kTransferError = -2, kStatusError = -3 };

    void start(DownloadTask task);

    std::function<void(const DownloadTask&, int64_t bytes, int64_t totalReceived, int64_t totalExpected)> onProgress;
    std::function<void(const DownloadTask&)> onSuccess;
    std::function<void(const DownloadTask&, int errorCode, int internalCode, const std::string& message)> onError;

private:
    void download(const DownloadTask& task);
    void fail(const DownloadTask& task, ErrorCode code, int internalCode, std::string message);

    Workers workers_;
};

} // namespace engine
