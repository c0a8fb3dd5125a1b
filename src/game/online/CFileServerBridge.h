#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
struct HttpResponse;
} // namespace engine

// One file of a download task.
struct DownloadFileObject {
    std::string fileName;
    std::string remoteFolder;           // between the domain and the name; may be empty
    std::set<std::string> localFolders; // below the writable folder; each gets a copy
    bool skip = false;                  // counts as done without a request
};

// The caller's own notes on a task, handed back when it is complete.
using FileServerTaskInfo = std::vector<std::string>;

// Told with the bridge's lock held, so it must not call the bridge.
class CFileServerBridgeDelegate {
public:
    virtual ~CFileServerBridgeDelegate() = default;

    virtual void onDownloadFileCompleted(std::string taskName, DownloadFileObject* file) = 0;
    virtual void onDownloadTaskCompleted(std::string taskName, FileServerTaskInfo* info) = 0;
};

// Downloads the files of one named task from a file server, several at a time. Fill it, then start it; after a start
// only reset allows a new list. A file that the server does not give goes to the back of the queue, without limit. One
// that cannot be stored goes there too, and halts the task. A call in the wrong state stops the application.
class CFileServerBridge {
public:
    using FileQueue = std::deque<std::unique_ptr<DownloadFileObject>>;

    explicit CFileServerBridge(int parallelLimit);
    ~CFileServerBridge();

    bool init() { return true; }
    void setDelegate(CFileServerBridgeDelegate* delegate) { m_delegate = delegate; }
    // Once.
    void setTaskName(const std::string& name);
    void setServerDomain(const std::string& domain);
    void setTaskInfo(std::unique_ptr<FileServerTaskInfo> info) { m_taskInfo = std::move(info); }

    // False, and the file is dropped, when a name or folder is absolute or climbs with "..".
    bool addFileToDownload(std::unique_ptr<DownloadFileObject> file);
    bool addFileToDownload(const std::string& fileName, const std::string& remoteFolder,
                           const std::string& localFolder);
    // The queue itself, to fill or edit before the start.
    FileQueue* getFileVectorPtr();

    void startDownload();
    // Starts no new request; those under way still end and count.
    void pauseDownload();
    void stopDownload() { pauseDownload(); }
    void resumeDownload();
    // Cancels the requests and forgets everything but the task's name and the delegate.
    void reset();

    bool isDownloaderBegunOnce() const { return m_started; }
    void getDownloadState(int& done, int& total) const;
    bool isCompleted() const;

    // Places for a developer's tracing.
    void traceAll() {}
    void taskIsCompleted() {}

private:
    void onRequestCompleted(const engine::HttpResponse& response);

    // The caller of these holds the lock.
    void createLocalFolders() const;
    // Gives a free request slot to the next file that needs one. False when there is none, or the task is halted.
    bool downloadNextFile();
    void requestHttpGet(std::unique_ptr<DownloadFileObject> file);
    void addFailedFile(std::unique_ptr<DownloadFileObject> file) { m_queue.push_back(std::move(file)); }
    bool isEveryFileDone() const { return std::ssize(m_done) == m_total; }
    void reportTaskIfCompleted();

    const int m_parallelLimit;
    std::string m_taskName;
    std::string m_serverDomain;
    CFileServerBridgeDelegate* m_delegate = nullptr;
    std::unique_ptr<FileServerTaskInfo> m_taskInfo;

    mutable std::mutex m_lock;
    FileQueue m_queue;
    FileQueue m_done;
    std::map<std::string, std::unique_ptr<DownloadFileObject>> m_inFlight; // by request tag
    int m_total = 0;
    bool m_started = false;
    bool m_halted = false;
    std::unique_ptr<engine::HttpClient> m_http; // made by the first request
};
