#include "game/battle/board/MasterTower.h"

#include <gtest/gtest.h>

namespace {

using MissileSpeed = MasterTower::MissileSpeed;

// The speeds of a missile's first frames, from its launch.
std::vector<float> flight(const MissileSpeed& speed, int frames)
{
    std::vector<float> speeds{speed.start};
    for (int frame = 1; frame < frames; ++frame)
        speeds.push_back(speed.next(speeds.back()));
    return speeds;
}

} // namespace

// A third of 0.9 seconds rounds down, and dividing by it gave a top a hair above 1200, which let one more step through
// to 1220.
TEST(MasterTowerMissile, ReachesItsTopSpeedAndNeverPassesIt)
{
    const MissileSpeed speed = MissileSpeed::of(360, 0.9f);
    EXPECT_EQ(speed.start, 200);
    EXPECT_EQ(speed.top, 1200);
    EXPECT_EQ(speed.step, 20);

    const std::vector<float> speeds = flight(speed, 80);
    EXPECT_EQ(speeds[50], 1200);
    for (const float at : speeds)
        EXPECT_LE(at, 1200);
    EXPECT_EQ(speeds.back(), 1200);
}

TEST(MasterTowerMissile, EveryWeaponSpeedsUpInFiftyFramesToThreeTimesItsMeanSpeed)
{
    const struct {
        float distance;
        float time;
        float top;
    } cases[] = {
        {360, 1.0f, 1080}, {360, 0.8f, 1350}, {360, 0.7f, 1542.857f},
        {300, 0.9f, 1000}, {100, 0.3f, 1000}, {500, 1.1f, 1363.636f},
    };
    for (const auto& [distance, time, top] : cases) {
        SCOPED_TRACE(testing::Message() << distance << " in " << time);
        const MissileSpeed speed = MissileSpeed::of(distance, time);
        EXPECT_FLOAT_EQ(speed.start, distance / (2 * time));
        EXPECT_FLOAT_EQ(speed.top, top);

        const std::vector<float> speeds = flight(speed, 60);
        for (size_t frame = 1; frame < speeds.size(); ++frame) {
            EXPECT_LE(speeds[frame], speed.top) << frame;
            EXPECT_GE(speeds[frame], speeds[frame - 1]) << frame;
        }
        // Fifty steps, give or take the rounding of the last one.
        EXPECT_LT(speeds[49], speed.top);
        EXPECT_EQ(speeds[51], speed.top);
    }
}
