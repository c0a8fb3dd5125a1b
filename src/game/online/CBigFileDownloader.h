#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
class Downloader;
}

struct DownloaderTaskInfo {
    std::string identifier;
    std::string url;
    std::string fileName;
    std::string destinationFolder; // absolute
};

struct DownloaderProgress {
    int64_t receivedBytes = 0;
    int64_t expectedBytes = 0;
    bool finished = false; // by success or by error
};

// Told with the downloader's lock held, so it must not call the downloader.
class CBigFileDownloaderDelegate {
public:
    virtual ~CBigFileDownloaderDelegate() = default;

    virtual void onDownloadProgress(DownloaderTaskInfo* task, DownloaderProgress* progress) = 0;
    virtual void onDownloadFinished(bool success, DownloaderTaskInfo* task) = 0;
};

// Downloads one large file into a folder, with progress, pause and resume; a derived class says what becomes of the
// file. A failed download is not tried again. A call in the wrong state stops the application.
class CBigFileDownloader {
public:
    CBigFileDownloader();
    virtual ~CBigFileDownloader();

    void setDelegate(CBigFileDownloaderDelegate* delegate) { m_delegate = delegate; }
    // Not while running. Creates the destination folder.
    void setTaskInfo(std::unique_ptr<DownloaderTaskInfo> task);

    // Replaces a file that is there. Does nothing after a download has ended, until it is paused, stopped or reset.
    void startDownload();
    void pauseDownload();
    void resumeDownload();
    // Also removes the file, whole or partial.
    void stopDownload();
    // Also forgets the task.
    void reset();

    bool isDownloaderBegunOnce() const { return m_running; }
    void getDownloadState(int64_t& received, int64_t& expected) const;
    // Whether the whole file has arrived.
    bool isCompleted() const;

protected:
    // After a successful download, before the delegate is told.
    virtual void onFileDownloaded() = 0;

    // The caller holds the lock, as onFileDownloaded does.
    const std::string& targetPath() const { return m_targetPath; }

private:
    void procTaskProgress(int64_t totalReceived, int64_t totalExpected);
    void procFileTaskSuccess();
    void procTaskError();

    // The caller of these holds the lock. Those that answer false have stopped the application.
    bool requireTask() const;
    bool createDownloader();
    void destroyDownloader();
    void startFileTask();

    CBigFileDownloaderDelegate* m_delegate = nullptr;
    mutable std::mutex m_lock;
    std::unique_ptr<DownloaderTaskInfo> m_task;
    DownloaderProgress m_progress;
    std::string m_targetPath; // of the last start
    bool m_running = false;
    bool m_paused = false;
    bool m_succeeded = false;
    std::unique_ptr<engine::Downloader> m_downloader; // of the current attempt
};
