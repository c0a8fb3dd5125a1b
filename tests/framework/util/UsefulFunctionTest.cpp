/*
 * Checks a collection of static helpers: numbers in text, time, angles, file hashes and downloads.
 * Outside influences are pinned down first: the engine clock is frozen, the time zone set, files
 * are written on the spot and downloads come from a local server.
 */
#include "framework/util/UsefulFunction.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/scene/Geometry.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/System.h"
#include "support/engine/LoopbackHttpServer.h"

#include <gmock/gmock.h>

using Useful = __UsefulFunction;
using engine::Vec2;
using testing::ElementsAre;

TEST(UsefulFunction, PullsNumbersOutOfText)
{
    EXPECT_EQ(Useful::extractNumberFromString("stage_-12_3"), 12);
    EXPECT_EQ(Useful::extractNumberFromString("none"), 0);
    EXPECT_EQ(Useful::extractFloatNumberFromString("x1.5e3"), 1.5f);

    std::vector<int> numbers{99};
    // Old contents are replaced, and a minus right before a digit is its sign, so 1-3b12 gives 1,
    // -3 and 12.
    EXPECT_TRUE(Useful::extractNumbersFromString("1-3b12", numbers));
    EXPECT_THAT(numbers, ElementsAre(1, -3, 12));
    std::deque<float> reals;
    EXPECT_FALSE(Useful::extractFloatNumbersFromString("-0.5,2,x", reals));
    EXPECT_THAT(reals, ElementsAre(-0.5f, 2.0f));
    EXPECT_EQ(Useful::getTextNumbers("한글ab"), 4);
}

TEST(UsefulFunction, GroupsDigitsButNotTheSign)
{
    const std::pair<int, const char*> cases[] = {{0, "0"},          {123, "123"},          {-123, "-123"},
                                                 {-1234, "-1,234"}, {-123456, "-123,456"}, {1234567, "1,234,567"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(Useful::getStringWithCommaFromNumber(number), text);
}

TEST(UsefulFunction, TellsTheTimeOfTheEnginesClock)
{
    setenv("TZ", "UTC", 1);
    tzset();
    engine::Clock::freezeAt(1709622489);
    EXPECT_EQ(Useful::getCurrentTimeInMillisec(), 1709622489000);
    EXPECT_EQ(Useful::getCurrentTimeStringAsSimpleFormat(), "240305_070809");
    EXPECT_EQ(Useful::getCurrentTimeString(false), "05-03-2024 07:08:09");
    // The clock is shared, so later tests need it running again.
    engine::Clock::reset();
}

TEST(UsefulFunction, TurnsClockwise)
{
    EXPECT_FLOAT_EQ(Useful::getRotationFromTwoPoints({0, 0}, {0, 10}), -90);
    const Vec2 computed = Useful::rotateVector({1, 0}, 90);
    EXPECT_LT(computed.distance({0, -1}), 1e-6f);
    Useful::precalculateRadians();
    EXPECT_EQ(Useful::rotateVector({1, 0}, 90), computed);

    // The line runs on past its points: (30, -4) is 4 away, although the nearer end is 20 off.
    EXPECT_FLOAT_EQ(Useful::getDistanceFromLinetoPoint({0, 0}, {10, 0}, {30, -4}), 4);
    // Measured back from the second point: 10 - 3 = 7. The vertical pair below would break a
    // slope, and equal points give no direction to follow.
    EXPECT_EQ(Useful::getPointOnLineByDistance({0, 0}, {10, 0}, 3), Vec2(7, 0));
    EXPECT_EQ(Useful::getPointOnLineByDistance({5, 9}, {5, 0}, 3), Vec2(5, 3));
    EXPECT_EQ(Useful::getPointOnLineByDistance({1, 1}, {1, 1}, 3), Vec2(1, 1));
}

TEST(UsefulFunction, HashesFilesAndComplainsOfEmptyOnes)
{
    const auto hashOf = [](const char* content) {
        // The percent sign in the name shows whether the message uses the path as a format string.
        const std::string path = engine::Files::writablePath() + "100%s.bin";
        engine::Files::write(path, content);
        return Useful::getFileHash(path);
    };
    EXPECT_TRUE(hashOf("ab").first);
    EXPECT_NE(hashOf("ab"), hashOf("ba"));
    EXPECT_FALSE(Useful::getFileHash("no/such/file").first);
    EXPECT_FALSE(hashOf("").first);
    EXPECT_THAT(engine::System::shownMessageBoxes().back().text, testing::EndsWith("100%s.bin)"));
}

TEST(UsefulFunction, DownloadsAReplyOfManyChunksWhole)
{
    // Keeps a proxy set in the environment from taking over loopback requests.
    setenv("no_proxy", "127.0.0.1", 1);
    std::string closedAddress;
    {
        LoopbackHttpServer server;
        const std::string reply(300000, 'j');
        server.serve("/data", reply);
        EXPECT_EQ(Useful::downloadJSON(server.address() + "/data", "a=1").size(), reply.size());
        EXPECT_TRUE(Useful::isInternetConnected(server.address() + "/data"));
        // Kept for after the block, when the server is gone and the address no longer answers.
        closedAddress = server.address();
    }
    EXPECT_FALSE(Useful::isInternetConnected(closedAddress));
}
