#include "game/online/CBigFileDownloader.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Downloader.h"
#include "platform/engine/services/Files.h"

namespace {

std::string pathIn(const DownloaderTaskInfo& task, const char* namePrefix = "")
{
    return task.destinationFolder + "/" + namePrefix + task.fileName;
}

} // namespace

CBigFileDownloader::CBigFileDownloader() = default;
CBigFileDownloader::~CBigFileDownloader() = default;

void CBigFileDownloader::setTaskInfo(std::unique_ptr<DownloaderTaskInfo> task)
{
    if (m_running)
        return engine::stopApplication("a running download cannot change its task");

    m_task = std::move(task);
    std::string& folder = m_task->destinationFolder;
    if (folder.ends_with('/') || folder.ends_with('\\'))
        folder.pop_back();
    engine::Files::createDirectory(folder);
}

void CBigFileDownloader::startDownload()
{
    const std::lock_guard lock(m_lock);
    if (!requireTask() || m_progress.finished)
        return;
    if (!pathIn(*m_task).starts_with('/'))
        return engine::stopApplication("a download needs an absolute destination folder");
    if (!createDownloader())
        return;

    engine::Files::remove(pathIn(*m_task));
    startFileTask();
}

void CBigFileDownloader::pauseDownload()
{
    const std::lock_guard lock(m_lock);
    destroyDownloader();
    m_paused = true;
}

void CBigFileDownloader::resumeDownload()
{
    const std::lock_guard lock(m_lock);
    if (!m_paused)
        return engine::stopApplication("the download is not paused");
    if (requireTask() && createDownloader())
        startFileTask();
}

void CBigFileDownloader::stopDownload()
{
    const std::lock_guard lock(m_lock);
    if (!requireTask())
        return;
    destroyDownloader();
    engine::Files::remove(pathIn(*m_task));
    engine::Files::remove(pathIn(*m_task, "temp_"));
}

void CBigFileDownloader::reset()
{
    const std::lock_guard lock(m_lock);
    destroyDownloader();
    m_task.reset();
}

void CBigFileDownloader::getDownloadState(int64_t& received, int64_t& expected) const
{
    const std::lock_guard lock(m_lock);
    received = m_progress.receivedBytes;
    expected = m_progress.expectedBytes;
}

bool CBigFileDownloader::isCompleted() const
{
    const std::lock_guard lock(m_lock);
    return m_succeeded;
}

bool CBigFileDownloader::requireTask() const
{
    if (!m_task)
        engine::stopApplication("the downloader has no task");
    return m_task != nullptr;
}

bool CBigFileDownloader::createDownloader()
{
    if (m_downloader) {
        engine::stopApplication("the download is running already");
        return false;
    }
    m_downloader = std::make_unique<engine::Downloader>();
    m_downloader->onProgress = [this](const auto&, int64_t, int64_t received, int64_t expected) {
        procTaskProgress(received, expected);
    };
    m_downloader->onSuccess = [this](const auto&) { procFileTaskSuccess(); };
    m_downloader->onError = [this](const auto&, int, int, const auto&) { procTaskError(); };
    return true;
}

void CBigFileDownloader::destroyDownloader()
{
    m_downloader.reset();
    m_running = false;
    m_paused = false;
    m_succeeded = false;
    m_progress = {};
}

void CBigFileDownloader::startFileTask()
{
    m_running = true;
    m_paused = false;
    m_targetPath = pathIn(*m_task);
    m_downloader->start({m_task->identifier, m_task->url, m_targetPath});
}

void CBigFileDownloader::procTaskProgress(int64_t totalReceived, int64_t totalExpected)
{
    const std::lock_guard lock(m_lock);
    m_progress.receivedBytes = totalReceived;
    m_progress.expectedBytes = totalExpected;
    if (m_delegate)
        m_delegate->onDownloadProgress(m_task.get(), &m_progress);
}

void CBigFileDownloader::procFileTaskSuccess()
{
    const std::lock_guard lock(m_lock);
    m_progress.finished = true;
    m_succeeded = true;
    onFileDownloaded();
    if (m_delegate)
        m_delegate->onDownloadFinished(true, m_task.get());
}

void CBigFileDownloader::procTaskError()
{
    const std::lock_guard lock(m_lock);
    m_progress.finished = true;
    if (m_delegate)
        m_delegate->onDownloadFinished(false, m_task.get());
}
