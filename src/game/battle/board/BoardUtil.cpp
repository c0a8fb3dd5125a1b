#include "game/battle/board/BoardUtil.h"

int board::pickTargets(const std::vector<EnemyPtr>& enemies, std::span<EnemyPtr> targets, int maxPlacements)
{
    const int count = static_cast<int>(targets.size());
    int filled = 0;
    int placements = 0;
    for (const EnemyPtr& enemy : enemies) {
        if (count == 0 || placements == maxPlacements)
            break;
        if (!isAlive(*enemy))
            continue;
        if (filled < count)
            targets[filled++] = enemy;
        else if (CEnv::getRandomNumber(0, 1) == 1)
            targets[count == 1 ? 0 : CEnv::getRandomNumber(0, count - 1)] = enemy;
        else
            continue;
        ++placements;
    }
    return filled;
}
