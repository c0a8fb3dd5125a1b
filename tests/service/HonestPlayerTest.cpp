#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <signal.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// A save that the server has not answered when the player stops waits for as long as the player went on, and no
// longer: its figures read a while after the stop are those of the stop, not of the reading.
TEST(HonestPlayer, AnUnansweredSaveWaitsOnlyUntilThePlayerStops)
{
    Deployment deployment(Topology::SocketOnSqlite);
    HonestPlayer player(deployment, 0);
    const pid_t server = deployment.server().pid();
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    std::this_thread::sleep_for(300ms);
    player.stop();
    const double atStop = player.figures().maxMs;
    std::this_thread::sleep_for(500ms);
    const double later = player.figures().maxMs;
    kill(server, SIGCONT);
    EXPECT_GE(atStop, 200.0);
    EXPECT_LT(atStop, 500.0 * kSanitizedTimeFactor);
    EXPECT_EQ(later, atStop);
}

} // namespace
