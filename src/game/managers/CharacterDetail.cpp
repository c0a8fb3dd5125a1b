/*
 * Fills a new stat sheet with empty stats and zeroed option sums, so that the pointers set here
 * are never null, and puts the PvP skills in their starting state.
 */
#include "game/managers/CharacterDetail.h"

#include "game/managers/SumOfItemOptions.h"

CharacterDetail::CharacterDetail()
{
    SumOfItemOptions zeroes;
    zeroes.createOptionMap();
    // Each call copies the prepared zeroes into a separate object, so createOptionMap runs only
    // once.
    const auto newSum = [&] { return std::make_shared<SumOfItemOptions>(zeroes); };

    for (const CharacterType kind : kCharacterTypes) {
        baseStats[kind] = std::make_shared<CharacterStat>();
        inGameStats[kind] = std::make_shared<CharacterStat>();
        equipmentOptionSums[toInt(kind)] = newSum();
    }
    for (int position = 0; position < kMasterWeaponCount; ++position)
        masterOptionSums[position] = newSum();
    accessoryOptionSum = newSum();
    runestoneOptionSum = newSum();
    attributeOptionSum = newSum();
    masterSharedOptionSum = newSum();
    resetPvpSkills();
}

void CharacterDetail::resetPvpSkills()
{
    // The index doubles as the type; level and cost return to their default of 1.
    for (int skill = 0; skill < kPvpSkillCount; ++skill)
        pvpSkills[skill] = {.type = static_cast<PvpSkillType>(skill)};
    pvpSkillPoints = 0;
    pvpSkillGauge = 0;
}
