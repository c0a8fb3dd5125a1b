#include "game/online/CFileServerBridge.h"

#include "game/core/DebugLog.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/HttpClient.h"

#include <algorithm>

namespace {

constexpr long kHttpOk = 200;

bool staysBelowItsRoot(const std::string& path)
{
    return !path.starts_with('/') && ("/" + path + "/").find("/../") == std::string::npos;
}

bool hasSafePaths(const DownloadFileObject& file)
{
    const bool isSafe = staysBelowItsRoot(file.fileName) && staysBelowItsRoot(file.remoteFolder) &&
                        std::ranges::all_of(file.localFolders, staysBelowItsRoot);
    if (!isSafe)
        debugLog(DebugLogType::Error, SubDebugLogType::COMMON, "refused to download %s", file.fileName.c_str());
    return isSafe;
}

std::string remotePath(const DownloadFileObject& file)
{
    return file.remoteFolder.empty() ? file.fileName : file.remoteFolder + "/" + file.fileName;
}

bool storeCopies(const DownloadFileObject& file, const std::string& body)
{
    return std::ranges::all_of(file.localFolders, [&](const std::string& folder) {
        return engine::Files::write(engine::Files::writablePath() + folder + "/" + file.fileName, body);
    });
}

} // namespace

CFileServerBridge::CFileServerBridge(int parallelLimit) : m_parallelLimit(parallelLimit) {}

CFileServerBridge::~CFileServerBridge() = default;

void CFileServerBridge::setTaskName(const std::string& name)
{
    if (!m_taskName.empty())
        return engine::stopApplication("the download task has a name already");
    m_taskName = name;
}

void CFileServerBridge::setServerDomain(const std::string& domain)
{
    m_serverDomain = domain;
    if (m_serverDomain.ends_with('/'))
        m_serverDomain.pop_back();
}

bool CFileServerBridge::addFileToDownload(std::unique_ptr<DownloadFileObject> file)
{
    FileQueue* queue = getFileVectorPtr();
    if (!queue || !hasSafePaths(*file))
        return false;
    queue->push_back(std::move(file));
    return true;
}

bool CFileServerBridge::addFileToDownload(const std::string& fileName, const std::string& remoteFolder,
                                          const std::string& localFolder)
{
    return addFileToDownload(
        std::make_unique<DownloadFileObject>(DownloadFileObject{fileName, remoteFolder, {localFolder}}));
}

CFileServerBridge::FileQueue* CFileServerBridge::getFileVectorPtr()
{
    if (!m_started)
        return &m_queue;
    engine::stopApplication("the download task has started, so its files are fixed");
    return nullptr;
}

void CFileServerBridge::startDownload()
{
    const std::lock_guard lock(m_lock);
    if (m_started && !m_halted)
        return engine::stopApplication("the download task is running already");

    // The queue may have been filled directly.
    std::erase_if(m_queue, [](const auto& file) { return !hasSafePaths(*file); });
    m_total = static_cast<int>(m_queue.size() + m_inFlight.size() + m_done.size());
    if (m_total == 0)
        return engine::stopApplication("the download task has no files");

    m_started = true;
    m_halted = false;
    createLocalFolders();
    while (std::ssize(m_inFlight) < m_parallelLimit && downloadNextFile()) {
    }
    reportTaskIfCompleted();
}

void CFileServerBridge::pauseDownload()
{
    const std::lock_guard lock(m_lock);
    m_halted = true;
}

void CFileServerBridge::resumeDownload()
{
    if (!m_halted)
        return engine::stopApplication("the download task is not halted");
    startDownload();
}

void CFileServerBridge::reset()
{
    const std::lock_guard lock(m_lock);
    m_http.reset();
    m_taskInfo.reset();
    m_serverDomain.clear();
    m_queue.clear();
    m_done.clear();
    m_inFlight.clear();
    m_total = 0;
    m_started = false;
    m_halted = false;
}

void CFileServerBridge::getDownloadState(int& done, int& total) const
{
    const std::lock_guard lock(m_lock);
    done = static_cast<int>(m_done.size());
    total = m_total;
}

bool CFileServerBridge::isCompleted() const
{
    const std::lock_guard lock(m_lock);
    return isEveryFileDone();
}

void CFileServerBridge::createLocalFolders() const
{
    std::set<std::string> folders;
    for (const auto& file : m_queue) {
        if (!file->skip)
            folders.insert(file->localFolders.begin(), file->localFolders.end());
    }
    for (const std::string& folder : folders)
        engine::Files::createDirectory(engine::Files::writablePath() + folder);
}

bool CFileServerBridge::downloadNextFile()
{
    while (!m_halted && !m_queue.empty()) {
        auto file = std::move(m_queue.front());
        m_queue.pop_front();
        if (!file->skip) {
            requestHttpGet(std::move(file));
            return true;
        }
        m_done.push_back(std::move(file));
    }
    return false;
}

void CFileServerBridge::requestHttpGet(std::unique_ptr<DownloadFileObject> file)
{
    const std::string path = remotePath(*file);
    const std::string tag = m_taskName + path;
    if (!m_inFlight.try_emplace(tag, std::move(file)).second)
        return engine::stopApplication(path + " is in the download task twice");

    if (!m_http)
        m_http = std::make_unique<engine::HttpClient>();
    m_http->get({m_serverDomain + "/" + engine::HttpClient::escapePath(path), tag},
                [this](const engine::HttpResponse& response) { onRequestCompleted(response); });
}

void CFileServerBridge::onRequestCompleted(const engine::HttpResponse& response)
{
    const std::lock_guard lock(m_lock);
    auto request = m_inFlight.extract(response.request.tag);
    if (!request)
        return engine::stopApplication("no download waits for " + response.request.url);
    std::unique_ptr<DownloadFileObject> file = std::move(request.mapped());

    if (response.status != kHttpOk) {
        addFailedFile(std::move(file));
        downloadNextFile();
        return;
    }
    if (!storeCopies(*file, response.body)) {
        // Asking again at once would not make room on the disk.
        debugLog(DebugLogType::Error, SubDebugLogType::COMMON, "could not store %s", file->fileName.c_str());
        addFailedFile(std::move(file));
        m_halted = true;
        return;
    }

    DownloadFileObject* stored = m_done.emplace_back(std::move(file)).get();
    downloadNextFile();
    if (m_delegate)
        m_delegate->onDownloadFileCompleted(m_taskName, stored);
    reportTaskIfCompleted();
}

void CFileServerBridge::reportTaskIfCompleted()
{
    if (m_delegate && isEveryFileDone())
        m_delegate->onDownloadTaskCompleted(m_taskName, m_taskInfo.get());
}
