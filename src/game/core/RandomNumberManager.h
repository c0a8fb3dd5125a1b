#pragma once

#include "game/core/CSingletonBase.h"

#include <array>

// A table of numbers from 0 to 10000 that is the same on every device, and a cursor into it: two players who start
// from the same key draw the same sequence.
class RandomNumberManager : public CSingletonBase<RandomNumberManager> {
public:
    static constexpr int kTableSize = 10000;
    static const std::array<int, kTableSize> _randomNumers;

    // Never 0, which stands for "no key yet".
    static int getRandomTableKey();
    // A key outside the table wraps around.
    void reset(int key);
    int getRandomNumber();

    // A development tool: writes the text of a freshly drawn table to "random.txt" in the writable folder.
    static void createRandomNumbers();

private:
    int m_cursor = 0;
};
