/*
 * Turns a score line's text into its fields and works out what share of players a best beats. The
 * text is a row of unlabelled numbers, so position alone gives them meaning: five game counters,
 * three numbers per equipment position, the attribute levels, the level, then the infinite-wave
 * kills. One NumberReader walks it once, and a later part is read only if the parts before it were
 * complete.
 */
#include "game/record/RankingInfo.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kNumbersPerItem = 3;
constexpr int kBattleAttributeCount =
    toInt(enOptionType::BattleAttributeLast) - toInt(enOptionType::BattleAttributeFirst) + 1;

// Hands out the numbers of a text one by one.
class NumberReader {
public:
    explicit NumberReader(const std::string& text) { splitA(" ", text, m_pieces); }

    bool has(int count) const { return m_next + count <= m_pieces.size(); }
    // Does not check for the end, so ask has() first; a piece with no leading number gives 0.
    int next() { return std::atoi(m_pieces[m_next++].c_str()); }

private:
    std::vector<std::string> m_pieces;
    size_t m_next = 0;
};

} // namespace

std::optional<int> RankingInfo::shareBeatenBy(int ownBest) const
{
    constexpr int kPlayerAndAnother = 2;
    constexpr int kHighestPercent = 99; // the best itself is among those counted, so it never beats them all
    if (ownBest <= 0 || zeroBucketCount < kPlayerAndAnother)
        return std::nullopt;

    const auto total = static_cast<float>(zeroBucketCount);
    const auto beaten = static_cast<float>(zeroBucketCount - nextBucketCount);
    // With 200 counted and 50 above, 150 / 200 gives 75; with none above, 100 is cut to 99. The
    // lower bound catches a count above that exceeds the total, as each count has its own query.
    return std::clamp(static_cast<int>(beaten / total * 100), 0, kHighestPercent);
}

void BestScoreRankingInfo::parseData()
{
    NumberReader numbers(data);
    for (int* field : {&chapter, &reachedWave, &totalKillCount, &eliteKillCount, &missionClearCount}) {
        if (numbers.has(1))
            *field = numbers.next();
    }

    hasEquipment = numbers.has(kEquipmentPositionCount * kNumbersPerItem);
    if (hasEquipment) {
        for (ItemDb& item : equipments) {
            item.data_index = numbers.next();
            item.rank = static_cast<ItemRank>(numbers.next());
            item.level = numbers.next();
            item.item_data = ResourceManager::getInstance()->m_itemList->getData(item.data_index);
        }
    }

    // Tied to the equipment because the numbers of a cut-off equipment part stay unread and would
    // pass for attribute levels.
    const bool hasAttributes = hasEquipment && numbers.has(kBattleAttributeCount);
    for (int i = 0; hasAttributes && i < kBattleAttributeCount; ++i) {
        const enOptionType id = enOptionType::BattleAttributeFirst + i;
        attributeLevels.options[id] = {.id = id, .level = numbers.next()};
    }

    // Each level buys one attribute, so their sum stands in where the text has no level.
    level = hasAttributes && numbers.has(1) ? numbers.next() : attributeLevels.sumOfOptionLevels();
    if (hasAttributes && numbers.has(1))
        infiniteWaveKillCount = numbers.next();
}
