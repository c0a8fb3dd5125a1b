/*
 * Plays the attribute page as a player would and reads the outcome back from the user store, the
 * character detail and the texts on screen. Each test that uses the fixture first signs in, then
 * prepares the gold, the account level or the saved attribute levels, and opens the page last, so
 * that the page is built from that state. The test of the value texts calls the formatting
 * functions alone and needs no running game.
 */
#include "game/data/UiUtil.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/attributes/Attributes.h"
#include "platform/engine/ui/Text.h"
#include "support/game/DrivenGame.h"

namespace {

class LayerAttributeTest : public DrivenGame {
protected:
    void openPage(int accountLevel)
    {
        userStore().character.level = accountLevel;
        run("tap LayerHome/node_ability/img_btn\nwait 1");
    }
    // Starts the choosing mode, picks the card and confirms. It leaves open whatever the
    // confirmation brings up, so the caller has to close that before tapping on.
    void learn(int index)
    {
        run("tap node_battle_ui/btn_get_attribute\ntap node_battle_ui/csb_btn_" + std::to_string(index) +
            "/button\ntap node_battle_ui/node_get_mode/btn_complete");
    }
};

TEST_F(LayerAttributeTest, OnlyAPaidLevelBelowTheMaximumReachesTheStats)
{
    run("sign-in");
    // Level 15 is this attribute's highest, which card 0 shows as Lv.MAX further down.
    Attributes::save(enOptionType::AttributeSummonCost, 15);
    openPage(20);
    run("tap node_battle_ui/btn_get_attribute\nexpect-text LayerCommonPopup Not enough gold\nkey back\ngive 100 "
        "900000");

    learn(0);
    // The refusal leaves the choosing mode on, so the test cancels it; learn() switches it on
    // again.
    run("expect-text LayerCommonPopup highest level\nkey back\ntap node_battle_ui/node_get_mode/btn_cancel\n"
        "expect-text node_battle_ui/csb_btn_0/button/text_level Lv.MAX");
    // The refused card cost nothing: the gold is still exactly what was given.
    EXPECT_EQ(userStore().stack_item[ItemId::Gold].amount, 900000);

    learn(8);
    EXPECT_FLOAT_EQ(UserInfoManager::getCharacterManager()->getCharacterDetail()->phaseTimeBonus, 0.3f);
}

TEST_F(LayerAttributeTest, TheHundredthBattleLevelIsTheLast)
{
    run("sign-in");
    // Four levels of 12 and four of 13 make 48 + 52 = 100, the total at which the price gives way
    // to MAX. The account level of 120 is above that total.
    for (int index = 0; index < 8; ++index)
        Attributes::save(enOptionType::BattleAttributeFirst + index, index < 4 ? 12 : 13);
    openPage(120);
    run("expect-text node_battle_ui/btn_get_attribute/text_cost MAX\n"
        "tap-over node_battle_ui/btn_get_attribute\nawait-gone node_battle_ui/node_get_mode 0");
}

// The button stays usable without the gold, as pressing says what is missing, but its price says it first.
TEST_F(LayerAttributeTest, TheGoldPriceIsRedWhileTheGoldFallsShort)
{
    run("sign-in");
    // One short of the price of 210 that the page asks here.
    userStore().stack_item[ItemId::Gold].amount = 209;
    openPage(5);
    const auto colorOf = [this](const std::string& path) { return shown<engine::ui::Text>(path).getTextColor(); };
    const engine::Rgba red = UiUtil::getCommonColor4B(CommonColor::Red);
    run("expect-text node_battle_ui/btn_get_attribute/text_cost ^210$");
    EXPECT_EQ(colorOf("node_battle_ui/btn_get_attribute/text_cost"), red);

    // One more gold makes 210, just enough. Going to the shop and back opens the page afresh with
    // the new amount.
    run("give 100 1\ntap LayerHome/node_shop/img_btn\ntap LayerHome/node_ability/img_btn\nwait 1");
    EXPECT_NE(colorOf("node_battle_ui/btn_get_attribute/text_cost"), red);
    learn(0);
    run("tap LayerAttributeGetResult/auto_back\nawait-gone LayerAttributeGetResult");
    // The purchase took the 210 gold, so the next price is out of reach again.
    EXPECT_EQ(colorOf("node_battle_ui/btn_get_attribute/text_cost"), red);
}

TEST(AttributeValues, AreCutOnlyAfterANudgeAwayFromZero)
{
    // Floats hold hundredths inexactly, so cutting the percentage without a nudge could turn -7%
    // into -6%.
    for (int level = 1; level <= 15; ++level) {
        const float value = -0.01f * static_cast<float>(level);
        EXPECT_EQ(Attributes::valueText(value, OptionDataType::Percent), std::to_string(-level) + "%");
    }
    // The nudge is small enough not to round: -1.7 is cut to -1, not raised to -2.
    EXPECT_EQ(Attributes::signedValueText(-1.7f, OptionDataType::Integer), "-1");
    EXPECT_EQ(Attributes::signedValueText(0, OptionDataType::PrecisePercent), "+0.0%");
    EXPECT_EQ(Attributes::signedValueText(1, OptionDataType::Seconds), "");
}

} // namespace
