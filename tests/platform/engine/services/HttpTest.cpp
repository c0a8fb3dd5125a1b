/*
 * Runs the HTTP client and the downloader against a server inside the test. Requests return at
 * once and their callbacks come later, while drainUntil waits for a condition, so each test starts
 * its work, drains and then looks at the results. The callbacks only record what they get in local
 * variables.
 */
#include "platform/engine/services/Downloader.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/HttpClient.h"
#include "support/engine/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(HttpClient, AnswersLaterWithStatusBodyAndTag)
{
    LoopbackHttpServer server;
    server.serve("/a%20b/c.txt", "hello");
    HttpClient client;
    std::map<std::string, HttpResponse> answers;
    const auto keep = [&](const HttpResponse& response) { answers[response.request.tag] = response; };

    client.get({server.address() + HttpClient::escapePath("/a b/c.txt"), "found"}, keep);
    client.get({server.address() + "/nothing", "absent"}, keep);
    client.get({"file:///etc/hostname", "local"}, keep);
    // No callback may run inside get(), not even for the local file address, which is refused with
    // status 0 and needs no network.
    EXPECT_TRUE(answers.empty());

    ASSERT_TRUE(drainUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers["found"].body, "hello");
    EXPECT_EQ(answers["found"].status, 200);
    EXPECT_EQ(answers["absent"].status, 404);
    EXPECT_EQ(answers["local"].status, 0);
    EXPECT_EQ(answers["local"].body, "");
}

TEST(Downloader, GoesOnWhereABrokenTransferStopped)
{
    LoopbackHttpServer server;
    const std::string content = std::string(70'000, 'a') + std::string(30'000, 'b');
    server.serve("/big", content);
    const DownloadTask task{"id", server.address() + "/big", Files::writablePath() + "big.bin"};
    // Declared before the downloader and so destroyed after it, since its callbacks write to them.
    int error = 0;
    bool stored = false;
    int64_t received = 0;
    Downloader downloader;
    downloader.onError = [&](const DownloadTask&, int code, int, const std::string&) { error = code; };
    downloader.onSuccess = [&](const DownloadTask&) { stored = true; };
    downloader.onProgress = [&](const DownloadTask&, int64_t, int64_t total, int64_t expected) {
        received = total;
        EXPECT_EQ(expected, 100'000);
    };

    server.cutNextAnswerAt(60'000);
    downloader.start(task);
    ASSERT_TRUE(drainUntil([&] { return error == Downloader::kTransferError; }));
    EXPECT_FALSE(Files::exists(task.targetPath));

    downloader.start(task);
    ASSERT_TRUE(drainUntil([&] { return stored; }));
    // The second attempt asks only for the bytes from 60,000 on, yet its progress counts the kept
    // part too and ends at 100,000. The change from a to b at 70,000 would show a part joined at
    // the wrong place.
    EXPECT_EQ(server.requests().back().rangeStart, 60'000u);
    EXPECT_EQ(received, 100'000);
    EXPECT_TRUE(Files::read(task.targetPath) == content);

    downloader.start({"id", server.address() + "/nothing", Files::writablePath() + "nothing.bin"});
    // The error variable still holds the transfer error, so this waits for the new code to replace
    // it.
    ASSERT_TRUE(drainUntil([&] { return error == Downloader::kStatusError; }));
    EXPECT_FALSE(Files::exists(Files::writablePath() + "nothing.bin"));
}
