/*
 * Checks the skills a rule offers, what taking one does to the character sheet, and how its
 * description reads. Tests write directly into the skill table's records and then load a game,
 * whose stocks point to those records and count what is left to take. A draw picks from these
 * stocks, and acquiredSkill() uses one up and applies its values. Assertions and stops raised on
 * the way are collected by the fixture, and each take call is expected to account for them.
 */
#include "game/data/DataSkillList.h"
#include "support/game/RuleFixture.h"
#include "support/game/TableFixture.h"

#include <gmock/gmock.h>

using namespace testing;
using enum SkillType;

namespace {

class GameRuleSkillsTest : public RuleFixture {
protected:
    static DataSkill& skill(SkillType type) { return *tables().m_skillList->getData(type); }

    // Leaves only so many skills of each tier to draw from.
    void keepEligible(std::array<int, 3> byTier)
    {
        load(GameMode::LeagueInfinite);
        // A spec with a high limit keeps the league from narrowing the choice, so only the stocks
        // emptied below matter.
        store().getServerDb()->currentSeason(LeagueKind::Infinite).spec[LeagueType::First].ability_limit = 100;
        for (const auto& [type, stock] : rule->skillStocks) {
            // Counts down each tier's allowance and empties every stock after it is used up: with
            // 2 for a tier, its first two stocks stay. Skills of tier 0 are left alone.
            if (const int tier = toInt(stock->skill->tier); tier > 0 && byTier[tier - 1]-- <= 0)
                stock->remaining = 0;
        }
    }
};

TEST_F(GameRuleSkillsTest, ADrawOffersSixSkillsAndFillsAShortTierFromTheOthers)
{
    using Tiers = std::array<int, 3>;
    // Six are offered, normally 2, 3 and 1 by tier. With no third tier its place goes to the
    // second, {2, 4, 0}; with {1, 2, 4} the third fills the gap, giving {1, 2, 3}.
    const std::pair<Tiers, Tiers> cases[] = {
        {{9, 9, 9}, {2, 3, 1}}, {{9, 9, 0}, {2, 4, 0}}, {{5, 1, 0}, {5, 1, 0}}, {{1, 2, 4}, {1, 2, 3}}};
    for (const auto& [eligible, expected] : cases) {
        keepEligible(eligible);
        const auto offers = rule->getRandomAbilitySkills();
        Tiers offered{};
        // The set drops repeats, so a skill offered twice would leave the sum below six.
        for (const SkillType type : std::set(offers.begin(), offers.end()))
            ++offered.at(toInt(skill(type).tier) - 1);
        EXPECT_EQ(offered, expected);
    }

    // Five eligible skills cannot make six offers; the draw then gives none and stops instead of
    // offering fewer.
    keepEligible({1, 2, 2});
    EXPECT_THAT(rule->getRandomAbilitySkills(), IsEmpty());
    EXPECT_TRUE(takeStop());
}

TEST_F(GameRuleSkillsTest, ALeagueWithoutASpecOffersOnlyTheOpenSkills)
{
    load(GameMode::LeagueInfinite);
    // Repeated because the draw is random and a single one could miss a closed skill.
    for (int draw = 0; draw < 20; ++draw) {
        for (const SkillType type : rule->getRandomAbilitySkills())
            EXPECT_LE(skill(type).openChapterNo, 0);
    }
}

TEST_F(GameRuleSkillsTest, EachSkillOfTheSheetChangesItsValue)
{
    const CharacterDetail& s = sheet();
    const struct {
        SkillType type;
        std::function<float()> read;
        // 6 means that the first value adds up over two takes, 3 that it does not, and 1 marks a
        // flag.
        float afterTwo; // at a first value of 3 and a second of 5
    } cases[] = {
        {SpPerSecond, [&] { return s.skill1Value; }, 3},
        {SpPerWave, [&] { return s.skill2Value; }, 3},
        {HpLapDamage, [&] { return s.skill7Value; }, 6},
        {ShieldLapDamage, [&] { return s.skill8Value; }, 6},
        {LapArmorCut, [&] { return s.skill9Value; }, 6},
        {BossAggro, [&] { return s.skill10Value; }, 6},
        {ExtraBossPoint, [&] { return s.extraBossPointChance; }, 6},
        {MasterAttackSpeed, [&] { return s.masterWeapons.at(MasterWeaponType::Weapon0).attackInterval; }, 2},
        {SummonByKills, [&] { return s.skill13Values[0] * 100 + s.skill13Values[1]; }, 610},
        {AutoShockWave, [&] { return s.skill15Value * 100 + s.skill15Value2; }, 605},
        {PreviewAbility, [&] { return rule->previewAbilityCount; }, 6},
        {TowerDebuffResistance, [&] { return s.skill17Value; }, 6},
        {BossSkillResistance, [&] { return s.skill18Value; }, 6},
        {InfiniteRange, [&] { return s.skill20Value; }, 6},
        {SlowBoss, [&] { return s.skill21Value; }, 6},
        {SlowElite, [&] { return s.skill22Value; }, 6},
        {SpPerBossKill, [&] { return s.bossKillSp; }, 6},
        {EliteOnBossKill, [&] { return s.skill25Flag; }, 1},
        {FusionOnBossKill, [&] { return s.skill26Flag; }, 1},
        {RuneResetOnBossKill, [&] { return s.skill27Flag; }, 1},
        {GoldBonus, [&] { return s.goldBootyBonus; }, 6},
        {ExpBonus, [&] { return s.accountExpBonus2; }, 6},
        {Revival, [&] { return s.skill42Value; }, 3},
        {AutoRevival, [&] { return s.skill43Value; }, 3},
    };
    // Each take divides the interval by 1 + 3, so 32 becomes 8 and then 2. It is set once and has
    // to survive the loads below.
    sheet().masterWeapons[MasterWeaponType::Weapon0].attackInterval = 32;
    for (const auto& expected : cases) {
        SCOPED_TRACE(toInt(expected.type));
        skill(expected.type).value1 = 3;
        skill(expected.type).value2 = 5;
        // Two levels make a stock of two, so the third take is the one refused.
        skill(expected.type).maxLevel = 2;
        load();
        // Makes sure that the load has reset the value; otherwise a skill without effect could
        // pass.
        EXPECT_NE(expected.read(), expected.afterTwo);
        rule->acquiredSkill(expected.type, SkillFrom::AbilityDraw);
        rule->acquiredSkill(expected.type, SkillFrom::System);
        EXPECT_EQ(takeAssertions(), 0);
        rule->acquiredSkill(expected.type, SkillFrom::AbilityDraw);
        EXPECT_EQ(takeAssertions(), 1) << "the stock is used up";

        // Read after the refused take, which must not have changed the value.
        EXPECT_EQ(expected.read(), expected.afterTwo);
        // Two accepted takes leave a single entry in the log, and Revival leaves none.
        EXPECT_EQ(rule->currentPhaseLog->learnedSkills.size(), expected.type == Revival ? 0u : 1u);
    }

    // The penalty lowers the enemy limit by 30 first; the skill must then bring it to exactly 100.
    rule->penalizeByPvpSkill(30);
    rule->acquiredSkill(MaxEnemyCount, SkillFrom::AbilityDraw);
    EXPECT_EQ(rule->maxEnemyCount, 100);
}

TEST_F(GameRuleSkillsTest, DescriptionsShowTheValuesOfTheNextLevel)
{
    load();
    for (const auto& [type, record] : tables().m_skillList->skillsByType) {
        if (type != Revival)
            EXPECT_THAT(rule->getSkillDescText(record), AllOf(Not(IsEmpty()), Not(HasSubstr("["))));
    }

    const auto textOf = [this](SkillType type, float first, float second) {
        skill(type).descText = "[1] [2]";
        skill(type).value1 = first;
        skill(type).value2 = second;
        // With one level taken, the text shows level two: 0.05 reads as 10 percent and 20 as 40.
        // ExtraBossPoint stays at 25 percent because its chance is shown per level.
        rule->skillStocks[type]->acquired = 1;
        return rule->getSkillDescText(tables().m_skillList->getData(type));
    };
    EXPECT_EQ(textOf(Damage0, 0.05f, 0), "&&00:@YELLOW:10%&& [2]");
    EXPECT_EQ(textOf(LapArmorCut, 20, 0), "&&00:@YELLOW:40&& [2]");
    EXPECT_EQ(textOf(ExtraBossPoint, 0.25f, 1), "&&00:@YELLOW:25%&& &&01:@YELLOW:1&&");
}

} // namespace
