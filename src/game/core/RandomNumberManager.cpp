/*
 * Fills a table of numbers at compile time and hands them out one by one through a cursor that
 * wraps, so the sequence repeats after 10000 draws. The cursor is the only state that changes. Two
 * players stay in step only if both call reset with the same key and then draw equally often.
 */
#include "game/core/RandomNumberManager.h"

#include "game/core/CEnv.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/System.h"

#include <cstdint>

namespace {

constexpr int kLargestNumber = 10000;

// Drawn by the compiler from a fixed seed. Versions that play one another must agree on every constant here.
constexpr std::array<int, RandomNumberManager::kTableSize> drawTable()
{
    std::array<int, RandomNumberManager::kTableSize> table{};
    std::uint64_t state = 0x5665786c6f;
    for (int& number : table) {
        // The unsigned multiplication is meant to overflow and wrap. The next line uses the upper
        // 32 bits because the low bits of such a generator repeat after short periods.
        state = state * 6364136223846793005u + 1442695040888963407u;
        number = static_cast<int>((state >> 32) % (kLargestNumber + 1));
    }
    return table;
}

} // namespace

constinit const std::array<int, RandomNumberManager::kTableSize> RandomNumberManager::_randomNumers = drawTable();

int RandomNumberManager::getRandomTableKey()
{
    return CEnv::getRandomNumber(1, kTableSize - 1);
}

void RandomNumberManager::reset(int key)
{
    // The second addition and remainder bring a negative key into range: -1 gives 9999, and 10000
    // gives 0.
    m_cursor = (key % kTableSize + kTableSize) % kTableSize;
}

int RandomNumberManager::getRandomNumber()
{
    const int number = _randomNumers[m_cursor];
    reset(m_cursor + 1);
    return number;
}

void RandomNumberManager::createRandomNumbers()
{
    // These numbers come from CEnv, not from drawTable, so running this leaves _randomNumers as it
    // is.
    std::string text;
    for (int i = 0; i < kTableSize; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(CEnv::getRandomNumber(0, kLargestNumber));
    engine::Files::write(engine::Files::writablePath() + "random.txt", text);
    engine::System::showMessageBox("RandomNumberManager::createRandomNumbers", "WIN32 ONLY");
}
