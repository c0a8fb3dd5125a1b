/*
 * Checks the helpers that turn game values into texts, colours, picture paths and widget layouts.
 * Many cases sit at the edge of a range, where a helper either falls back quietly or returns an
 * empty or default value and reports a problem; takeProblems tells these two apart. The last tests
 * build small widget trees from markup, let a helper change them and look the widgets up again by
 * name.
 */
#include "game/data/UiUtil.h"

#include "game/data/GameMode.h"
#include "game/data/GameRule.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ItemType.h"
#include "game/data/OptionType.h"
#include "game/data/ShopType.h"
#include "platform/engine/ui/Text.h"
#include "support/game/WidgetFixture.h"

using engine::Rgba;
using engine::Vec2;
using UiUtilTest = WidgetFixture;

TEST_F(UiUtilTest, WritesNumbersRanksAndTimes)
{
    // Ordinals follow the last digit except for endings such as 11, so 21 is st but 112 is th.
    // Short times show the two largest units and drop the rest: 86399 seconds are 23h 59m 59s and
    // lose the seconds, and 90061 seconds are shown as 1d 1h. A negative time gives an empty text.
    const std::pair<std::string, const char*> cases[] = {
        {UiUtil::convertNumberToStringWithComma(INT64_MAX), "9,223,372,036,854,775,807"},
        {UiUtil::convertNumberToStringWithComma(-123), "-123"},
        {UiUtil::getScoreString(1000), "1,000 pts"},
        {UiUtil::getRankingString(21), "21 st"},
        {UiUtil::getRankingString(1203), "1,203 rd"},
        {UiUtil::getRankingString(11), "11 th"},
        {UiUtil::getRankingString(112), "112 th"},
        {UiUtil::getShortTimeString(-1), ""},
        {UiUtil::getShortTimeString(59), "59s"},
        {UiUtil::getShortTimeString(60), "1m 0s"},
        {UiUtil::getShortTimeString(86399), "23h 59m"},
        {UiUtil::getShortTimeString(90061), "1d 1h"},
        {UiUtil::getStringByItemRank(ItemRank::Myth), "Myth"},
        {UiUtil::getStringByItemRank(ItemRank::None), ""},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // The structure is used as a length of time, not as a date. Hours are left out while they are
    // zero, and tm_mday counts whole days: one day and 3 hours give 24 + 3 = 27.
    std::tm duration{};
    duration.tm_min = 4;
    duration.tm_sec = 5;
    EXPECT_EQ(UiUtil::createRecordTimeString(duration), "04:05");
    duration.tm_mday = 1;
    duration.tm_hour = 3;
    EXPECT_EQ(UiUtil::createRecordTimeString(duration), "27:04:05");
}

TEST_F(UiUtilTest, ReadsColoursAndFallsBackOutsideTheirTables)
{
    // With eight digits the first pair is skipped, so 12ff8000 gives ff, 80 and 00. A leading # is
    // not understood and gives black.
    EXPECT_EQ(UiUtil::convertHexStringToColor4B("12ff8000"), Rgba(255, 128, 0));
    EXPECT_EQ(UiUtil::convertHexStringToColor4B("#FF8000"), Rgba(0, 0, 0));
    EXPECT_EQ(UiUtil::convertHexStringToColor4B("FFFFFFFF"), Rgba(255, 255, 255));
    EXPECT_EQ(UiUtil::getCommonColorHex(CommonColor::Sky), "5cc2ff");
    // A phase outside the table gives white and the rank God gives the default colour, both
    // without a report, unlike the common colour below.
    EXPECT_EQ(UiUtil::getPhaseColor4B(PhaseType(3)), Rgba(255, 255, 255));
    EXPECT_EQ(UiUtil::getColor4bByItemRank(ItemRank::God), Rgba());
    EXPECT_EQ(takeProblems(), "");

    EXPECT_EQ(UiUtil::getCommonColor4B(CommonColor(12)), Rgba());
    EXPECT_NE(takeProblems(), "");
    UiUtil::getCommonColor4B(CommonColor(12)); // reported only once
}

TEST_F(UiUtilTest, PicksNumberedPictures)
{
    const auto object = std::make_shared<InGameObjectInfo>();
    object->type = enObjectType::FixedPortal;
    object->resType = 2;
    // Numbers do not map straight to files: rank None uses 99, slot 5 uses picture 4 and slot 6
    // uses picture 10. Option 3108 gives growth_8, and chapter numbers are padded to two digits.
    const std::pair<std::string, const char*> cases[] = {
        {UiUtil::getItemRankBgPath(ItemRank::None), "/item_rank_99.png"},
        {UiUtil::getEmptyItemSlotBgPath(3), "/item_bg_3.png"},
        {UiUtil::getEmptyItemSlotBgPath(5), "/item_bg_4.png"},
        {UiUtil::getEmptyItemSlotBgPath(6), "/item_bg_10.png"},
        {UiUtil::getAttributeButtonIconPath(enOptionType(3108)), "/growth_8_nor.png"},
        {UiUtil::getGameModeNamePath(GameMode::Tutorial), "/game_mode_title_0_en.png"},
        {UiUtil::getChpaterNoImagePath(7), "/07.png"},
        {UiUtil::getInGameObjectCsbPath(object), "/portal_src_2.csb"},
        {UiUtil::getInGameObjectSubCsbPath(object), "/portal_dst_2.csb"},
    };
    // Comparing just the endings keeps the folders out of the test.
    for (const auto& [path, ending] : cases)
        EXPECT_TRUE(path.ends_with(ending)) << path;
    // No bullet is a valid choice, so the empty path comes without a report; the refused calls
    // below must give one.
    EXPECT_EQ(UiUtil::getPlayerMainBulletPngPath(PlayerMainBulletType::None), "");
    EXPECT_EQ(takeProblems(), "");

    // The last call below captures the object by reference and so sees this type, for which there
    // is no layout file.
    object->type = enObjectType::PathEnemy;
    // Kept as functions so that each call runs inside the loop, next to its own check. Built as
    // finished texts, they would all report before the first check.
    const std::function<std::string()> refused[] = {
        [] { return UiUtil::getItemRankBgPath(ItemRank(8)); },
        [] { return UiUtil::getEmptyItemSlotBgPath(10); },
        [] { return UiUtil::getStarIconPath(0, 0); },
        [] { return UiUtil::getAttributeButtonIconPath(enOptionType(3009)); },
        [] { return UiUtil::getCostTypeIconPath(CostType::Gem); },
        [&] { return UiUtil::getInGameObjectCsbPath(object); },
    };
    for (const auto& path : refused) {
        EXPECT_EQ(path(), "");
        EXPECT_NE(takeProblems(), "");
    }
}

TEST_F(UiUtilTest, FillsOnlyLabelsNamedAfterATextKey)
{
    show(R"(<text name="outer" text="kept"><text name="inner" text="x"/></text><text name="other" text="kept"/>)");
    // The widget sits inside another text, so the helper has to search below labels that it leaves
    // alone. A name that is not a text key keeps its text.
    find("inner")->setName("UI_OK");
    find("other")->setName("NO_SUCH_KEY");
    UiUtil::autoInstallConstLabel(root);
    EXPECT_EQ(find<engine::ui::Text>("UI_OK")->getText(), "OK");
    EXPECT_EQ(find<engine::ui::Text>("outer")->getText(), "kept");
    EXPECT_EQ(find<engine::ui::Text>("NO_SUCH_KEY")->getText(), "kept");
}

TEST_F(UiUtilTest, CentresAGrid)
{
    UiUtil::GridPositions cells;
    // Cells of 100 by 50 with gaps of 10 lie 110 and 60 apart. Two of them around x = 100 are at
    // 100 - 55 = 45 and 155, and around y = 0 at 30 and -30, with the first row on top.
    UiUtil::calculateSpritePositionsFromCenter({100, 0}, {2, 2}, {100, 50}, engine::kAnchorCenter, {10, 10}, cells);
    EXPECT_EQ(cells.at({0, 0}), Vec2(45, 30));
    EXPECT_EQ(cells.at({1, 1}), Vec2(155, -30));
}

TEST_F(UiUtilTest, UnwrapsPlainNodes)
{
    show(R"(<panel name="top" size="0"><node at="10,20" scale="2" z="3"><image name="held" at="5,5"/></node>
            <node name="empty"/><node name="fx_loop_1"><node name="inside"/></node></panel>)");
    UiUtil::removeNodesInWidget(find<engine::ui::Widget>("top"));
    // The picture moves up in place of its wrapper and the empty node goes away. The fx_loop_1
    // node stays with its child, which makes two children.
    EXPECT_EQ(find("top")->getChildCount(), 2);
    EXPECT_EQ(find("held")->getParent(), find("top"));
    // The wrapper's position is added without its scale: 10 + 5 and 20 + 5. Its scale and order
    // pass to the picture.
    EXPECT_EQ(find("held")->getPosition(), Vec2(15, 25));
    EXPECT_EQ(find("held")->getScale(), 2);
    EXPECT_EQ(find("held")->getZOrder(), 3);
    EXPECT_TRUE(find("inside"));
}
