#include "game/online/CBigFileDownloader.h"
#include "game/online/CFileServerBridge.h"
#include "platform/engine/services/Files.h"
#include "support/engine/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using engine::Files;

namespace {

struct TaskCounter : CFileServerBridgeDelegate {
    void onDownloadFileCompleted(std::string, DownloadFileObject*) override { ++files; }
    void onDownloadTaskCompleted(std::string, FileServerTaskInfo*) override { ++tasks; }

    int files = 0;
    int tasks = 0;
};

TEST(CFileServerBridge, RetriesAMissingFileAndReportsTheTaskOnceAcrossAPause)
{
    LoopbackHttpServer server;
    server.serve("/a/b/one%20two.txt", "first");
    TaskCounter counter;
    CFileServerBridge bridge(3);
    bridge.setDelegate(&counter);
    bridge.setServerDomain(server.address() + "/");
    EXPECT_FALSE(bridge.addFileToDownload("x", "", "in/../.."));
    EXPECT_FALSE(bridge.addFileToDownload("/x", "", "in"));
    bridge.addFileToDownload("one two.txt", "a/b", "in");
    bridge.addFileToDownload("late.txt", "", "in");

    bridge.startDownload();
    bridge.pauseDownload();
    bridge.resumeDownload();
    ASSERT_TRUE(drainUntil([&] { return counter.files == 1 && server.requests().size() > 3; }));
    EXPECT_EQ(counter.tasks, 0);

    server.serve("/late.txt", "second");
    ASSERT_TRUE(drainUntil([&] { return bridge.isCompleted(); }));
    EXPECT_EQ(counter.tasks, 1);
    EXPECT_EQ(Files::read(Files::writablePath() + "in/one two.txt"), "first");
    EXPECT_EQ(Files::read(Files::writablePath() + "in/late.txt"), "second");
}

struct BigFile : CBigFileDownloader, CBigFileDownloaderDelegate {
    void onFileDownloaded() override { content = Files::read(targetPath()).value_or(""); }
    void onDownloadProgress(DownloaderTaskInfo*, DownloaderProgress*) override {}
    void onDownloadFinished(bool success, DownloaderTaskInfo*) override { outcomes.push_back(success); }

    std::string content;
    std::vector<bool> outcomes;
};

TEST(CBigFileDownloader, AnErrorIsNoCompletionAndAResumeFetchesTheFile)
{
    LoopbackHttpServer server;
    BigFile download;
    download.setDelegate(&download);
    download.setTaskInfo(std::make_unique<DownloaderTaskInfo>(
        DownloaderTaskInfo{"id", server.address() + "/big", "big.bin", Files::writablePath() + "big/"}));
    download.startDownload();
    ASSERT_TRUE(drainUntil([&] { return download.outcomes.size() == 1; }));
    EXPECT_FALSE(download.isCompleted());

    const std::string content(50000, 'x');
    server.serve("/big", content);
    download.pauseDownload();
    download.resumeDownload();
    EXPECT_TRUE(download.isDownloaderBegunOnce());
    ASSERT_TRUE(drainUntil([&] { return download.isCompleted(); }));
    EXPECT_EQ(download.outcomes, (std::vector{false, true}));
    EXPECT_EQ(download.content, content);

    download.stopDownload();
    EXPECT_FALSE(Files::exists(Files::writablePath() + "big/big.bin"));
}

} // namespace
