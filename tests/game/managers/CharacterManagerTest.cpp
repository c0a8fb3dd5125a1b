/*
 * Checks how worn gear, owned items, attribute levels and the kind of game become a character's
 * combat figures, and how experience becomes levels. Tests write to the user's record and then
 * call assemble(), which recomputes the one shared sheet, so each change to the record is followed
 * by a new assembly. tower() copies one tower kind's figures, so they stay as they were when the
 * sheet is computed again. The test of the level tables needs no login.
 */
#include "support/game/RecordFixture.h"

#include "game/managers/CharacterManager.h"
#include "game/managers/PreparedBigInteger.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"

namespace {

class CharacterManagerTest : public RecordFixture {
protected:
    static CharacterManager& characters() { return *UserInfoManager::getCharacterManager(); }

    static CharacterDetail& assemble()
    {
        characters().reloadAllCharacterAbility();
        return *characters().getCharacterDetail();
    }

    static CharacterStat tower(CharacterType kind = CharacterType::Kind0) { return *assemble().baseStats[kind]; }

    // Uses the gear position as the inventory slot too, so the link from position to slot is a
    // number pointing to itself.
    void equip(EquipmentIndex position, ItemIndex index, ItemRank rank, int level = 0)
    {
        putItem(position, index, rank, level);
        store().character.equipped[position] = position;
    }
};

TEST_F(CharacterManagerTest, AWeaponServesItsKindAndAnAccessoryAll)
{
    logIn({{"character/mission/io5000", 2}});
    EXPECT_EQ(tower().damage, 0);

    equip(0, kWeapon, ItemRank::Rare, 2);
    equip(4, kAccessory, ItemRank::Magic);
    const CharacterStat armed = tower();
    // The bonuses are summed before they multiply: 33 × 1.5 = 49.5. Applied one after another they
    // would give about 52.2.
    EXPECT_FLOAT_EQ(armed.damage, (25 + 4 * 2) * (1 + 0.125f + 0.125f + 0.25f));
    EXPECT_EQ(armed.damagePerUpgrade, armed.damage);
    EXPECT_FLOAT_EQ(armed.attackPeriod, 2 / 1.125f);
    EXPECT_EQ(armed.criticalChanceHp0, 0.125f);
    EXPECT_EQ(armed.criticalChanceHp1, 0);

    const CharacterStat unarmed = tower(CharacterType::Kind1);
    EXPECT_EQ(unarmed.damage, 0);
    EXPECT_EQ(unarmed.attackPeriod, 2);
    EXPECT_EQ(unarmed.criticalDamageRatio, 1.5f + 0.25f);
    EXPECT_FLOAT_EQ(assemble().luckyChance, 0.135f);
}

TEST_F(CharacterManagerTest, ARunestoneGivesItsBonusWhenOwnedAndItsSkillWhenEquipped)
{
    logIn({{"character/ability/io3007", 4}});
    putItem(7, kRunestone, ItemRank::Good);
    EXPECT_EQ(tower().criticalDamageRatio, 1.625f);
    EXPECT_FALSE(assemble().runeSkills[1].enabled);

    // Owning the stone has already raised the ratio from 1.5 to 1.625; wearing it must not add the
    // 0.125 again.
    store().character.equipped[7] = 7;
    EXPECT_EQ(tower().criticalDamageRatio, 1.625f);
    const RuneSkillSlot skill = assemble().runeSkills[1];
    EXPECT_TRUE(skill.enabled);
    EXPECT_EQ(skill.optionId, enOptionType::RuneFireball);
    EXPECT_EQ(skill.cooltime, 0.125f * 1.5f);
    EXPECT_EQ(skill.attribute1, 3);

    // The skill from the previous assembly is still in the shared sheet, so assembling has to
    // clear it.
    store().character.equipped[7] = kNoSlot;
    EXPECT_FALSE(assemble().runeSkills[1].enabled);
}

TEST_F(CharacterManagerTest, MasterEquipmentArmsTheMasterTower)
{
    logIn();
    putMasterItem(0, kMasterWeapon, "3 200 7 223 3 260 14");
    putMasterItem(1, kMasterAura, "4 300 1 320 7 323 3 340 21");
    // Equipped entries hold inventory slots: position 4 points to slot 1 here.
    store().master_tower.equipped[0] = 0;
    store().master_tower.equipped[4] = 1;

    CharacterDetail& sheet = assemble();
    EXPECT_EQ(sheet.masterWeapons[MasterWeaponType::Weapon0].damage, 2);
    EXPECT_EQ(sheet.masterWeapons[MasterWeaponType::Weapon0].bulletCount, 2);
    EXPECT_EQ(sheet.masterWeapons[MasterWeaponType::Weapon2].damage, 0);
    EXPECT_EQ(sheet.masterWeapons[MasterWeaponType::Weapon2].attackInterval, 1);
    EXPECT_EQ(sheet.masterAuras[MasterAuraType::Aura0], 0.25f);
    EXPECT_EQ(sheet.eliteTowerSp, 2);
}

TEST_F(CharacterManagerTest, TheRankLeagueCapsGearAndAttributesForThatGameOnly)
{
    logIn({{"character/ability/io3000", 5}, {"character/ability/io3001", 2}, {"character/ability/io3002", 2}});
    equip(0, kWeapon, ItemRank::Good, 12);
    store().getServerDb()->leagueRankCurrentSeason.spec[LeagueType::Second] = {"", 10, 6, {}};
    InGameInfo& game = *UserInfoManager::getInGameInfo();

    game.gameMode = GameMode::LeagueRank;
    game.leagueType = LeagueType::Second;
    EXPECT_EQ(tower().damage, (15 + 2 * 10) * 1.125f);
    // The expectations fit a total of 6 attribute levels spent in order: 5 on the first, 1 of 2 on
    // the second, none on the third. Hence the elite chance is below the 0.45 of a normal game and
    // the lucky chance is the same 0.135 as without attributes.
    EXPECT_EQ(assemble().summonCostBonus, 0.625f);
    EXPECT_FLOAT_EQ(assemble().eliteChanceOnSummon, 0.2f);
    EXPECT_FLOAT_EQ(assemble().luckyChance, 0.135f);

    game.leagueType = LeagueType::Third; // has no spec
    // Without a spec the limits are zero, not absent: the level 12 weapon counts as level 0.
    EXPECT_EQ(tower().damage, 15 * 1.125f);
    EXPECT_EQ(assemble().summonCostBonus, 0);

    game.gameMode = GameMode::Normal;
    // The full level 12 is back, 39 × 1.125 = 43.875, so the cap must not be written into the
    // stored item.
    EXPECT_EQ(tower().damage, (15 + 2 * 12) * 1.125f);
    EXPECT_FLOAT_EQ(assemble().eliteChanceOnSummon, 0.45f);
}

TEST_F(CharacterManagerTest, NothingOfOneGameReachesTheNext)
{
    logIn();
    CharacterDetail& sheet = assemble();
    // Copies the pointer, not the figures. The reset must write into this same object, or whoever
    // holds it would keep the old attack period.
    const auto heldByTowers = sheet.inGameStats[CharacterType::Kind0];
    heldByTowers->attackPeriod = 0.1f;
    sheet.skill27Flag = sheet.perfectLuckResetPending = true;
    sheet.bossPoint.points = sheet.selectedMasterAura = sheet.pvpSkills[1].cost = 3;
    sheet.skill43Value = sheet.pvpSkillGauge = 50;
    EXPECT_EQ(characters().getMasterAuraType(), MasterAuraType::Aura3);

    UserInfoManager::getInGameInfo()->eventRule = GameRule::EventShieldOnly;
    assemble();
    characters().loadBaseStat();
    EXPECT_EQ(heldByTowers->attackPeriod, 2);
    EXPECT_FALSE(sheet.skill27Flag || sheet.perfectLuckResetPending);
    EXPECT_EQ(sheet.bossPoint.points + sheet.skill43Value + sheet.pvpSkillGauge, 0);
    EXPECT_EQ(sheet.pvpSkills[1].cost, 1);
    EXPECT_EQ(characters().getMasterAuraType(), MasterAuraType::None);
    EXPECT_EQ(sheet.criticalUpgradeCostBase, 50);
}

TEST_F(CharacterManagerTest, ALevelUpDropsTheSurplusAndEndsAtTheHighestLevel)
{
    logIn({{"character/level", 99}});
    EXPECT_FALSE(characters().checkLevelUp());

    // Far more than the last level costs; what is left over must be dropped, not kept as progress.
    store().character.exp = 1e9f;
    EXPECT_TRUE(characters().checkLevelUp());
    EXPECT_EQ(characters().getCharacterDetail()->targetExp, 0);
    EXPECT_FALSE(characters().checkLevelUp());
    store().flushStackedDbEntry();
    EXPECT_EQ(saved("character/level"), 100);
    EXPECT_EQ(saved("character/exp"), 0);
}

TEST(PreparedBigIntegerTest, GivesTheLevelCurves)
{
    const PreparedBigInteger& tables = *PreparedBigInteger::getInstance();
    for (const auto& [level, exp] : {std::pair{0, 0}, {1, 10}, {2, 20}, {3, 40}, {5, 110}, {10, 460}, {11, 570}})
        EXPECT_EQ(tables.getCharacterExp(level), exp) << level;
    // Takes total experience, unlike the cost per level above: levels 1 and 2 cost 10 + 20, so 29
    // is still level 1 and 30 is level 2.
    for (const auto& [exp, level] : {std::pair{9, 0}, {10, 1}, {29, 1}, {30, 2}, {2000000000, 100}})
        EXPECT_EQ(tables.getCharacterLevel(exp), level) << exp;
    // The points fit a rise of 1 per level up to 99, of 2 from 100 (101 + 2 × 99 = 299 at 199) and
    // of 3 from 200 (299 + 3 × 50 = 449).
    for (const auto& [level, hp] : {std::pair{0, 2}, {99, 101}, {100, 101}, {101, 103}, {199, 299}, {250, 449}})
        EXPECT_EQ(tables.getEnemyHp(level), hp) << level;
}

} // namespace
