/*
 * Draws from RandomNumberManager's table and has its tool write a new one, checking order, spread
 * and size.
 */
#include "game/core/RandomNumberManager.h"
#include "platform/engine/services/Files.h"

#include <gtest/gtest.h>

TEST(RandomTable, IsDrawnFromInOrderAndWrapsAround)
{
    const auto& table = RandomNumberManager::_randomNumers;
    RandomNumberManager& numbers = *RandomNumberManager::getInstance();
    // Both keys start at the last entry, so the second draw shows the wrap to index 0.
    for (const int key : {9999, -1}) {
        numbers.reset(key);
        EXPECT_EQ(numbers.getRandomNumber(), table.back());
        EXPECT_EQ(numbers.getRandomNumber(), table[0]);
        EXPECT_EQ(numbers.getRandomNumber(), table[1]);
    }
    for (int thousand = 0; thousand < 10; ++thousand)
        EXPECT_NEAR(std::ranges::count_if(table, [=](int number) { return number / 1000 == thousand; }), 1000, 100);
}

TEST(RandomTable, TheToolWritesAWholeNewTable)
{
    RandomNumberManager::createRandomNumbers();
    const std::string text = engine::Files::read(engine::Files::writablePath() + "random.txt").value();
    // Commas only separate, so a full table has one fewer than its numbers.
    EXPECT_EQ(std::ranges::count(text, ','), RandomNumberManager::kTableSize - 1);
}
