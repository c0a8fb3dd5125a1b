#include "service/database/WrittenBytes.h"
#include "platform/protocol/Limits.h"
#include "service/Environment.h"

#include <gmock/gmock.h>

#include <string>

using namespace protocol;
using service::WrittenBytes;
using testing::HasSubstr;

namespace {

// Writes of one quarter of a second, from accounts of several networks, on a server whose whole is 4 MiB a second, a
// MiB a quarter, and whose address and network shares are no smaller than an account's.
TEST(WrittenBytes, PastTheWholeTheNetworkThatWroteMostIsRefusedNeverANewcomer)
{
    constexpr size_t kWrite = 256 * 1024;
    int64_t now = 1'000'000;
    service::Environment environment;
    environment.now = [&] { return now; };
    environment.writtenBytesPerAddress = kMaxWrittenBytesPerSecond;
    environment.writtenBytesInAll = 4 * 1024 * 1024;
    WrittenBytes written(environment);

    // A network that writes the quarter's whole takes it, and its next write is refused as the most of any network.
    for (int write = 0; write < 4; ++write)
        EXPECT_EQ(written.admit("heavy", "10.0.0.1", "10.0.0", kWrite), std::nullopt) << write;
    const std::optional<std::string> heavy = written.admit("heavy", "10.0.0.1", "10.0.0", kWrite);
    ASSERT_TRUE(heavy);
    EXPECT_THAT(*heavy, HasSubstr("the most of any network"));
    // A newcomer of another network, and a second, write all the same: each holds less than the most.
    EXPECT_EQ(written.admit("saver", "10.0.1.1", "10.0.1", 190'000), std::nullopt);
    EXPECT_EQ(written.admit("other", "10.0.2.1", "10.0.2", 190'000), std::nullopt);
    // Past twice the whole, a network past an even share is refused, though it holds less than the most.
    EXPECT_EQ(written.admit("other", "10.0.2.1", "10.0.2", kWrite), std::nullopt);
    const std::optional<std::string> overrun = written.admit("other", "10.0.2.1", "10.0.2", 450'000);
    ASSERT_TRUE(overrun);
    EXPECT_THAT(*overrun, HasSubstr("2 times as much"));
    // The next quarter counts anew.
    now += kWrittenShareOfAllTime.count();
    EXPECT_EQ(written.admit("heavy", "10.0.0.1", "10.0.0", kWrite), std::nullopt);
}

// An account writes its burst at once, then only what fills again a second; a write that the store refused gives back
// what it took.
TEST(WrittenBytes, AnAccountWritesItsBurstAndThenItsShareOverTime)
{
    int64_t now = 1'000'000;
    service::Environment environment;
    environment.now = [&] { return now; };
    WrittenBytes written(environment);

    EXPECT_EQ(written.admit("solo", "10.0.0.1", "10.0.0", kMaxWrittenByteBurst), std::nullopt);
    now += kWrittenShareOfAllTime.count();
    const std::optional<std::string> past = written.admit("solo", "10.0.0.1", "10.0.0", 100'000);
    ASSERT_TRUE(past);
    EXPECT_THAT(*past, HasSubstr("the writes of this account write more than " +
                                 std::to_string(kMaxWrittenBytesPerSecond) + " bytes a second"));
    // Another account of the same address writes all the same.
    EXPECT_EQ(written.admit("sibling", "10.0.0.1", "10.0.0", 100'000), std::nullopt);
    written.giveBack("solo", "10.0.0.1", "10.0.0", 50'000);
    EXPECT_EQ(written.admit("solo", "10.0.0.1", "10.0.0", 100'000), std::nullopt);
}

} // namespace
