#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Rows that outlived their use: receipts of writers unheard of for a month, of which the new devices of 40 networks'
// accounts, each writing from its 16 writers, leave about 300,000 a minute under the bounds, so that these are some
// 16 minutes of such an attack; and as many counts of guesses that servers left as they stopped, for the same
// measure of a start's removal. A start that removed them all in one transaction held the other server's saves
// 2.1 to 2.3 s.
struct OldRows {
    const char* name;
    const char* fill;
    const char* count;
};

const OldRows kOldRows[] = {
    {"Receipts",
     "INSERT INTO receipts SELECT convert_to('attacker' || g / 16 || ' writer' || g % 16, 'UTF8'), 1, 0, 0 "
     "FROM generate_series(1, 5000000) AS g",
     "SELECT count(*) FROM receipts WHERE written = 0"},
    {"EventCounts",
     "INSERT INTO event_counts SELECT convert_to('guess e' || g || '@example.test 127.' || g % 40 || '.0.1', 'UTF8'), "
     "0, convert_to('stopped', 'UTF8'), 1 FROM generate_series(1, 5000000) AS g",
     "SELECT count(*) FROM event_counts WHERE since = 0"},
};

class AtAStart : public testing::TestWithParam<OldRows> {};

// A server that starts on the database removes them, a turn at a time, while the other server's player saves and a
// newcomer signs in.
TEST_P(AtAStart, KeepTheOtherServersSavesQuick)
{
    Deployment deployment(Topology::TwoServersOnPostgres);
    deployment.runOnDatabase(GetParam().fill);
    const int64_t filled = std::stoll(deployment.runOnDatabase(GetParam().count));
    Bystanders bystanders(deployment, 0);
    std::this_thread::sleep_for(1s);
    const auto began = std::chrono::steady_clock::now();
    deployment.restartServer(1);
    const auto started = std::chrono::steady_clock::now() - began;
    std::chrono::milliseconds slowestSignIn{};
    {
        SigningIn newcomers(deployment);
        std::this_thread::sleep_for(6s);
        slowestSignIn = newcomers.stop();
    }
    bystanders.expectUnhurt();
    EXPECT_LE(slowestSignIn, HonestBounds().signIn);
    const int64_t left = std::stoll(deployment.runOnDatabase(GetParam().count));
    EXPECT_LT(left, filled) << "none was removed";
    std::cout << GetParam().name << ": " << bystanders.summary() << "; the start took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(started).count() << " ms; " << filled - left
              << " of " << filled << " removed; slowest sign-in " << slowestSignIn.count() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(HostileOldRows, AtAStart, testing::ValuesIn(kOldRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
