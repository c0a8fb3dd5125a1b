/*
 * Builds single widgets from small pieces of screen markup and checks what they show for good,
 * empty and broken input. Each test shows its markup, wraps a node in the widget's class through
 * create, feeds it data and then reads the texts, pictures and visibility of the child nodes. Taps
 * and animations move on only as the test steps the engine, so states in the middle of a press can
 * be checked too. Input that stops the game leaves a failed state behind, which has to be checked
 * and reset before the test goes on.
 */
#include "game/data/DataItemList.h"
#include "game/data/DataItemOption.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/DataShop.h"
#include "game/data/ItemDb.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CSoundManager.h"
#include "game/reserve/ChapterButton.h"
#include "game/reserve/CharacterInfoUi.h"
#include "game/reserve/CommonInfoUi.h"
#include "game/reserve/EquipmentSlot.h"
#include "game/reserve/InvenAssetUi.h"
#include "game/reserve/ItemIcon.h"
#include "game/reserve/ItemInfoUi.h"
#include "game/reserve/PaidIngameItemIcon.h"
#include "game/reserve/RelicSlot.h"
#include "game/reserve/StageButton.h"
#include "game/reserve/TextAnimatedDeltaNumber.h"
#include "game/reserve/UiCommonSmallButton.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/WidgetFixture.h"

using namespace engine;

namespace {

// Tests compare how often this sound was started before and after a tap, because the count is a
// running total.
constexpr const char* kClick = "global_btn_effect.mp3";

class ReserveWidgetsTest : public WidgetFixture {
protected:
    // Confirms that the last call stopped the game, then clears that state so that it does not
    // spill over into later checks.
    void expectStopped()
    {
        EXPECT_EQ(stopState(), StopState::Failed);
        resetDiagnostics();
    }

    static std::string text(std::string_view name, const Node* parent)
    {
        return requireChild<ui::Text>(parent, name)->getText();
    }

    static const std::string& picture(const Node* parent, std::string_view name)
    {
        return requireChild<ui::ImageView>(parent, name)->getPicture();
    }

    // A weapon of the table in a valid slot, with the options of its rank.
    static ItemDb weapon(ItemRank rank)
    {
        ItemDb item;
        // Takes the table's first weapon, so the tests hold for whatever data is loaded. The rank
        // and record are filled in before the options are set, since these depend on them.
        const auto& record = ResourceManager::getInstance()->m_itemList->getDatas(ItemType::Weapon0).at(0);
        item.valid = true;
        item.data_index = record->dataIndex;
        item.item_data = record;
        item.rank = rank;
        item.level = 12;
        DataItemList::setItemOption(&item);
        return item;
    }

    // Expected names come from the option table itself, so they follow the loaded data instead of
    // being spelled out here.
    static std::string optionName(enOptionType id)
    {
        return ResourceManager::getInstance()->m_itemOptionList->getData(id)->option_g.c_str();
    }
};

TEST_F(ReserveWidgetsTest, AnItemIconShowsItsItemCountAndTaps)
{
    showScreen(R"(<reward-icon name="icon"/>)");
    auto icon = ItemIcon::create(find("icon"));
    const Node* node = icon->getNode();

    // A negative count is raised to 0, and a count of 0 is written but hidden by default.
    icon->setData(100, -3);
    EXPECT_EQ(text("text_count", node), "x0");
    EXPECT_FALSE(find("text_count")->isVisible());
    EXPECT_EQ(picture(node, "img_item_icon"), icon->getItemData()->itemIcon.c_str());
    EXPECT_EQ(requireChild<ui::ImageView>(node, "img_item_icon")->getPictureSource(), ui::PictureSource::File);
    // Kept to show that asking for the same index again yields the very same record, not an equal
    // copy.
    const DataItem* gold = icon->getItemData().get();
    icon->setItemDataByIndex(100);
    EXPECT_EQ(icon->getItemData().get(), gold);

    // With the first flag set, even a count of 0 is shown. With both flags off, every count below
    // is hidden, however large.
    icon->setItemCountVisibleMode(true, false);
    icon->setData(100, 0);
    EXPECT_TRUE(find("text_count")->isVisible());
    icon->setItemCountVisibleMode(false, false);
    for (int count : {0, 5, 900}) {
        icon->setData(101, count);
        EXPECT_FALSE(find("text_count")->isVisible()) << count;
    }
    EXPECT_FALSE(find("text_name")->isVisible());
    icon->setItemNameVisible(true);
    icon->setData(101, 1, 0);
    EXPECT_EQ(text("text_name", node), icon->getItemData()->itemName);
    EXPECT_TRUE(find("text_name")->isVisible());

    // Without a callback a tap is silent; with one it sounds and names the touch area.
    const int sounds = Audio::timesStarted(kClick);
    tap(find("touch_box"));
    step();
    EXPECT_EQ(Audio::timesStarted(kClick), sounds);
    std::vector<Node*> senders;
    // The senders are collected in a list, so a tap reported twice would fail as surely as one
    // reported with the wrong node.
    icon->setClickCallback(screen, [&](Node* sender) { senders.push_back(sender); });
    tap(find("touch_box"));
    step();
    EXPECT_EQ(senders, std::vector<Node*>{find("touch_box")});
    EXPECT_EQ(Audio::timesStarted(kClick), sounds + 1);

    // An index that is not in the table stops the game instead of leaving the icon empty.
    icon->setData(999999, 1);
    expectStopped();
}

TEST_F(ReserveWidgetsTest, AnEquipmentSlotShowsTheRanksPictureAndItsMarks)
{
    showScreen(R"(<equipment-slot name="slot"/>)");
    auto slot = EquipmentSlot::create(find("slot"));
    const Node* node = slot->getNode();
    EXPECT_EQ(slot->getButton(), find("btn_slot"));

    ItemDb item = weapon(ItemRank::Legend);
    // Any option will do as the enchanted one; the slot only has to see that there is one to show
    // its mark.
    item.enchanted_option = item.options.begin()->first;
    item.locked = true;
    slot->setEquipment(&item);
    // A legendary item uses its separate epic picture, while the magic rank below goes back to the
    // ordinary one.
    EXPECT_EQ(picture(node, "item_icon"), item.item_data->epicItemIcon.c_str());
    EXPECT_EQ(picture(node, "slot_bg"), UiUtil::getItemRankBgPath(ItemRank::Legend));
    EXPECT_TRUE(find("enchant_mark")->isVisible());
    EXPECT_TRUE(find("lock_mark")->isVisible());

    item.rank = ItemRank::Magic;
    slot->setEquipment(&item);
    EXPECT_EQ(picture(node, "item_icon"), item.item_data->itemIcon.c_str());
    // A rank beyond the named ones keeps the picture, but shows it.
    find("item_icon")->setVisible(false);
    item.rank = static_cast<ItemRank>(9);
    slot->setEquipment(&item);
    // Takes away whatever was reported for the odd rank, so that it is not mixed up with the
    // problems expected further down.
    takeProblems();
    EXPECT_EQ(picture(node, "item_icon"), item.item_data->itemIcon.c_str());
    // The icon was hidden by hand above, so being visible again is the work of the last call.
    EXPECT_TRUE(find("item_icon")->isVisible());

    // The item is still enchanted and locked, so it is this mode alone that hides the marks, even
    // against the explicit call to lock the slot.
    slot->setViewMode(true, true);
    item.rank = ItemRank::Good;
    slot->setEquipment(&item);
    slot->setLocked(true);
    EXPECT_FALSE(find("enchant_mark")->isVisible());
    EXPECT_FALSE(find("lock_mark")->isVisible());

    slot->setRandomEquipment(ItemRank::Rare);
    EXPECT_EQ(picture(node, "item_icon"), UiUtil::getRandomItemIconPath());

    // With no kind set, the empty slot has no picture to show.
    slot->setEquipment(nullptr);
    // The missing picture is reported as a problem but does not stop the game. Taking the report
    // also clears it.
    EXPECT_NE(takeProblems(), "");
    EXPECT_EQ(picture(node, "slot_bg"), "");
    EXPECT_FALSE(find("item_icon")->isVisible());
    // The kind only takes effect when the slot is next filled or emptied, so the empty slot is set
    // once more below.
    slot->setItemTypeForBg(ItemType::Accessory);
    slot->setEquipment(nullptr);
    EXPECT_EQ(picture(node, "slot_bg"), "common/image/item/empty_item/item_bg_4.png");

    // A slot marked as not valid is an error here, unlike a null pointer, which simply means an
    // empty slot.
    item.valid = false;
    slot->setEquipment(&item);
    expectStopped();
}

TEST_F(ReserveWidgetsTest, ASmallButtonReportsOnceItsPressIsOver)
{
    showScreen(R"(<file name="small" src="common/button/small_button.csb"/>)");
    auto button = UiCommonSmallButton::create(find("small"));
    // Only the file name is given; the button adds the folder itself.
    button->setIconImage("Repeat.png");
    EXPECT_EQ(picture(find("small"), "img_icon"), "sprite/button_small_icons/Repeat.png");
    int clicks = 0;
    button->setClickCallback(screen, [&](Node* sender) {
        EXPECT_EQ(sender, button->getButton());
        ++clicks;
    });

    const int sounds = Audio::timesStarted(kClick);
    tap(button->getButton());
    step(2);
    // The press is still playing two steps after the tap, and its blocker swallows the second tap.
    // The callback is held back until the press ends, so two taps make one click and one sound.
    EXPECT_TRUE(screen->IsTouchBlocked("button"));
    tap(button->getButton());
    step(2);
    EXPECT_EQ(clicks, 0);
    // Long enough for the press to play to its end.
    step(30);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(screen->IsTouchBlocked("button"));
    EXPECT_EQ(Audio::timesStarted(kClick), sounds + 1);
}

TEST_F(ReserveWidgetsTest, APaidGoodTogglesUnlessItsPrecheckRefuses)
{
    showScreen(R"(<file name="toggle" src="common/button/paid_item_toggle.csb"/>)");
    auto toggle = PaidIngameItemIcon::create(find("toggle"));
    const Node* node = find("toggle");

    auto good = std::make_shared<DataShop>();
    good->cost = 2500;
    good->icon = "emoji/shield.png";
    toggle->setData(good);
    EXPECT_EQ(text("text_price", node), "2,500");
    EXPECT_EQ(picture(node, "img_item_icon"), "emoji/shield.png");
    // An amount of 0 offers the good at its price; with some in stock the amount takes the place
    // of the price.
    toggle->setItemAmount(0);
    EXPECT_TRUE(find("node_price")->isVisible());
    EXPECT_FALSE(find("node_amount")->isVisible());
    toggle->setItemAmount(1200);
    EXPECT_FALSE(find("node_price")->isVisible());
    EXPECT_TRUE(find("node_amount")->isVisible());
    EXPECT_EQ(text("text_amount", node), uiText("UI_ITEM_AMOUNT", std::string("1,200")));

    int clicks = 0;
    bool allowed = true;
    // The first function is told of each toggle. The second is asked beforehand and may refuse it;
    // it reads the local flag, so the test can change the answer between taps.
    toggle->setClickCallback(
        screen, [&](Node*) { ++clicks; }, [&] { return allowed; });
    for (bool expected : {true, false}) {
        tap(find("img_touch_box"));
        step(20);
        EXPECT_EQ(toggle->isChecked(), expected);
    }
    EXPECT_EQ(clicks, 2);
    allowed = false;
    const int sounds = Audio::timesStarted(kClick);
    CSoundManager::getInstance()->updateTick();
    tap(find("img_touch_box"));
    step();
    // A refused tap still sounds, but it neither flips the mark nor reaches the callback.
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Audio::timesStarted(kClick), sounds + 1);
    // Setting the mark from code does not ask the precheck, which would still refuse here.
    toggle->setChecked(true);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(ReserveWidgetsTest, StageAndChapterEntriesNumberTheirLooks)
{
    showScreen(R"(<stage-entry name="stage" look="1"/><file name="chapter" src="stage_list/chapter_button.csb"/>)");
    auto stage = StageButton::create(find("stage"));
    auto chapter = ChapterButton::create(find("chapter"));
    EXPECT_EQ(chapter->getTimeline(), Timeline::of(find("chapter")));

    stage->setStageNo(3);
    EXPECT_EQ(stage->getStageNo(), 3);
    // The number is written into every look at once, so that switching looks later needs no new
    // text.
    for (const char* look : {"node_new_stage", "node_cleared_stage"})
        EXPECT_EQ(text("bmtext_stage_no", find(look)), "3") << look;
    chapter->setChapterNo(12);
    for (const char* look : {"node_new_chapter", "node_cleared_chapter", "node_locked_chapter"})
        EXPECT_EQ(text("bmtext_chapter_no", find(look)), "12") << look;

    std::vector<std::string> tapped;
    // Each look has its own button, so the name of the sender's parent tells which look was
    // tapped.
    stage->setButtonClickListener([&](ui::Widget* sender) { tapped.push_back(sender->getParent()->getName()); });
    tap(requireChild(find("node_cleared_stage"), "img_btn"));
    step();
    EXPECT_EQ(tapped, std::vector<std::string>{"node_cleared_stage"});
    chapter->setVisible(false);
    EXPECT_FALSE(find("chapter")->isVisible());
}

TEST_F(ReserveWidgetsTest, AnAnimatedNumberCountsOverItsDurationUnderAKeyOfItsOwn)
{
    showScreen(R"(<text name="a" text="start"/><text name="b"/>)");
    auto first = TextAnimatedDeltaNumber::create(find<ui::Text>("a"), 2.0f);
    // A difference of 0 starts nothing: the text stays as it was and no key is handed out.
    first->showAnimation(0);
    EXPECT_EQ(find<ui::Text>("a")->getText(), "start");
    EXPECT_EQ(first->getScheduleKey(), "");

    first->showAnimation(1000);
    const std::string key = first->getScheduleKey();
    // Called by hand so that the time is exact: four times 0.25 is 1.0 of the 2.0 set, so half of
    // 1000 is shown.
    for (int i = 0; i < 4; ++i)
        first->updateNumber(0.25f);
    EXPECT_EQ(find<ui::Text>("a")->getText(), "500");

    auto second = TextAnimatedDeltaNumber::create(find<ui::Text>("b"), 1.0f);
    second->setInitialNumer(10);
    second->showAnimation(20);
    // The number at the end of the key rises by one with each animation started. The test reads it
    // from the first key instead of assuming a value, since other animations may have run before.
    const int number = std::stoi(key.substr(key.rfind('_') + 1));
    EXPECT_EQ(second->getScheduleKey(), formatText("TextAnimatedDeltaNumber_%d", number + 1));

    Scheduler& scheduler = Engine::get().scheduler();
    // Brings the time to 2.5, past the duration of 2.0. The number ends exactly at its target and
    // the updates end themselves.
    first->updateNumber(1.5f);
    EXPECT_EQ(find<ui::Text>("a")->getText(), "1,000");
    EXPECT_FALSE(scheduler.isScheduled(first.get(), key));
    EXPECT_TRUE(scheduler.isScheduled(second.get(), second->getScheduleKey()));
    // Key and address are copied first, because the object is gone after the reset. The address
    // then serves only to look up the schedule and is never followed.
    const std::string secondKey = second->getScheduleKey();
    const TextAnimatedDeltaNumber* secondTarget = second.get();
    first.reset();
    // Letting the first go must not end the second's updates; that is why each animation needs a
    // key of its own.
    EXPECT_TRUE(scheduler.isScheduled(secondTarget, secondKey));
    second.reset();
    EXPECT_FALSE(scheduler.isScheduled(secondTarget, secondKey));
}

TEST_F(ReserveWidgetsTest, ARelicSlotShowsItsLevelAndStars)
{
    showScreen(R"(<relic-slot name="relic"/>)");
    auto slot = RelicSlot::create(find("relic"));
    const Node* node = slot->getNode();
    slot->setRandomRelic(3, 0);
    EXPECT_EQ(picture(node, "item_icon"), UiUtil::getNotPatchedRelicIconPath());
    EXPECT_EQ(picture(node, "img_star"), "common/image/common/star_3_0.png");
    // The star is a frame of a picture sheet, whereas an item icon is a file of its own.
    EXPECT_EQ(requireChild<ui::ImageView>(node, "img_star")->getPictureSource(), ui::PictureSource::Frame);
    EXPECT_FALSE(find("level_text")->isVisible());

    ItemDb relic = weapon(ItemRank::Normal);
    // The record is shared with the loaded table, so it is copied before its rarity is changed;
    // otherwise the change would reach every later user of the table.
    auto record = std::make_shared<DataItem>(*relic.item_data);
    record->rarity = 4;
    relic.item_data = record;
    // The two levels differ on purpose: the text shows the option's level, 3, while the star is
    // chosen by the rarity, 4, and the item's level, 2.
    relic.options.begin()->second.level = 3;
    relic.level = 2;
    slot->setRelic(&relic);
    EXPECT_EQ(text("level_text", node), "3");
    EXPECT_TRUE(find("level_text")->isVisible());
    EXPECT_EQ(picture(node, "item_icon"), relic.item_data->itemIcon.c_str());
    EXPECT_EQ(picture(node, "img_star"), UiUtil::getStarIconPath(relic.item_data->rarity, 2));

    relic.valid = false;
    // A relic slot treats an item that is not valid as an empty slot and does not stop the game,
    // unlike an equipment slot.
    slot->setRelic(&relic);
    EXPECT_FALSE(find("level_text")->isVisible());
    slot->setRelic(nullptr);
    EXPECT_FALSE(find("img_star")->isVisible());
    EXPECT_EQ(picture(node, "item_icon"), UiUtil::getNotPatchedRelicIconPath());
}

TEST_F(ReserveWidgetsTest, AssetCountersNeedTheirNodeAndTheirAmounts)
{
    showScreen(R"(
      <node name="node_asset"><node name="ui_asset102"><text name="amount"/></node><button name="btn_shop"/></node>
      <node name="assets"/>
      <node name="node_asset_x"><node name="ui_asset7"/></node>)");
    auto assets = InvenAssetUi::create(find("node_asset"));
    ASSERT_TRUE(assets);
    EXPECT_EQ(assets->getAmountTexts().size(), 1u);
    // The number at the end of the child's name becomes the key of its counter.
    EXPECT_EQ(assets->getAmountTexts().count(102), 1u);
    EXPECT_EQ(assets->getShopButton(), find("btn_shop"));

    // A node of any other name is refused: the result is null and the game stops.
    EXPECT_FALSE(InvenAssetUi::create(find("assets")));
    expectStopped();
    find("node_asset_x")->setName("node_asset");
    // Two nodes bear the same name for a moment. The first one found is removed, so the next
    // search meets the renamed node, whose asset has no amount text.
    find("node_asset")->removeFromParent();
    EXPECT_FALSE(InvenAssetUi::create(find("node_asset")));
    expectStopped();
}

TEST_F(ReserveWidgetsTest, CharacterStatRowsAreNamedByTheirOptions)
{
    showScreen(R"(
      <node name="info">
        <text name="text_character_name"/>
        <list name="listview_stat" size="400,300">
          <panel name="9" size="400,40"><text name="text"/><text name="value"/></panel>
          <panel name="1" size="400,40"><text name="text"/><text name="value"/></panel>
        </list>
      </node>)");
    auto info = CharacterInfoUi::create(find("info"));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->getStatRows().size(), 2u);
    // The name of each panel is read as the number of an option: 9 gives the attack speed and 1
    // the base damage.
    EXPECT_EQ(info->getStatRows().at(9)->name->getText(), optionName(enOptionType::AttackSpeed));
    EXPECT_EQ(info->getStatRows().at(1)->name->getText(), optionName(enOptionType::BaseDamage0));

    // The name must be the number in its plain form. A leading zero is refused, though it would
    // read as 9 or 1 all the same.
    find("1")->setName("09");
    EXPECT_FALSE(CharacterInfoUi::create(find("info")));
    expectStopped();
}

TEST_F(ReserveWidgetsTest, TheInfoPanelOpensOneTabAtATime)
{
    std::string rows;
    // Builds the rows the panel looks for by name: five with three values each, then one for each
    // of seven item ranks.
    for (const char* row : {"drop_rate", "drop_amount", "gold_drop_amount", "bonus_item_drop", "double_gold_chance"})
        rows += formatText(R"(<node name="%s"><text repeat="3" name="value_{i}"/></node>)", row);
    rows += R"(<node repeat="7" name="item_rank_{i}"><text repeat="3" name="value_{j}" index="j"/></node>)";
    std::string common;
    for (const char* row : {"enemy_hp", "elite_enemy_chance", "double_exp_chance"})
        common += formatText(R"(<node name="%s"><text name="text"/><text name="value"/></node>)", row);
    showScreen(
        R"(<node name="info">)"
        R"(<button name="btn_skill"/><button name="btn_common"/><button name="btn_drop_rate"/><button name="btn_stat_info"/>)"
        R"(<node name="node_skill"/><node name="node_stat_info"/>)"
        R"(<node name="node_common"><list name="listview" size="10"/>)" +
        common + R"(</node><node name="node_drop_rate"><list name="listview" size="10"/>)" + rows + "</node></node>");
    auto info = CommonInfoUi::create(find("info"));
    using Tab = CommonInfoUi::TabType;
    const auto buttons = info->getTabButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // The map is ordered by the tab's value, so its two ends show where the sequence starts and
    // stops.
    EXPECT_EQ(buttons.begin()->first, Tab::Skill);
    EXPECT_EQ(buttons.rbegin()->first, Tab::StatInfo);

    info->openTab(Tab::DropRate, false);
    EXPECT_EQ(info->getCurrentTab(), Tab::DropRate);
    for (const auto& [tab, node, button] :
         {std::tuple{Tab::Skill, "node_skill", "btn_skill"}, std::tuple{Tab::Common, "node_common", "btn_common"},
          std::tuple{Tab::DropRate, "node_drop_rate", "btn_drop_rate"},
          std::tuple{Tab::StatInfo, "node_stat_info", "btn_stat_info"}}) {
        EXPECT_EQ(find(node)->isVisible(), tab == Tab::DropRate) << node;
        // The button of the open tab is disabled, so the tab cannot be opened a second time by a
        // tap.
        EXPECT_EQ(find<ui::Widget>(button)->isEnabled(), tab != Tab::DropRate) << button;
    }
    EXPECT_TRUE(info->page(Tab::Skill).neverOpened);

    info->openTab(Tab::Skill, false);
    info->openLastTab();
    EXPECT_FALSE(info->page(Tab::Skill).neverOpened);
    EXPECT_FALSE(info->page(Tab::Skill).refreshRequested);

    // The stat names are filled on the first opening only.
    auto& stats = static_cast<CommonInfoUi::StatInfoTabPage&>(info->page(Tab::StatInfo));
    // Lends the page a text that belongs to another tab, as its own node has no rows here. The key
    // 1 is the number of the base damage option.
    stats.statNames[1] = find<ui::Text>("value_0");
    info->openTab(Tab::StatInfo, false);
    EXPECT_TRUE(stats.namesFilled);
    EXPECT_EQ(find<ui::Text>("value_0")->getText(), optionName(enOptionType::BaseDamage0));
    find<ui::Text>("value_0")->setText("kept");
    // The text was changed by hand, so finding it unchanged shows that the names were not filled
    // again, even with the second argument set.
    info->openTab(Tab::StatInfo, true);
    EXPECT_EQ(find<ui::Text>("value_0")->getText(), "kept");
}

TEST_F(ReserveWidgetsTest, TheItemInfoShowsOptionsAsValuesOrLevels)
{
    ItemDb item = weapon(ItemRank::Rare);
    ASSERT_GE(item.options.size(), 1u);
    // The first panel is named after an option the weapon really has and the second, 999, after
    // one it lacks, to show both a filled row and a folded one.
    const enOptionType held = item.options.begin()->first;
    showScreen(formatText(R"(
      <node name="info">
        <equipment-slot name="csb_item_slot"/>
        <text name="text_name"/><text name="text_rank"/><text name="text_score"/><text name="text_item_type"/>
        <list name="listview_stat" size="400,300">
          <panel name="%d" size="400,40"><text name="text"/><image name="mod_icon"/></panel>
          <panel name="999" size="400,40"><text name="text"/><image name="mod_icon"/></panel>
        </list>
      </node>)",
                          static_cast<int>(held)));
    auto info = ItemInfoUi::create(find("info"));
    ASSERT_TRUE(info);
    // Within this panel the slot is only for show, so its button must not take touches.
    EXPECT_FALSE(find<ui::Widget>("btn_slot")->isTouchEnabled());

    info->setItem(nullptr, ItemType::None);
    EXPECT_EQ(find<ui::Text>("text_name")->getText(), "");

    item.enchanted_option = enOptionType::None;
    info->setItem(&item, ItemType::Weapon0);
    EXPECT_EQ(find<ui::Text>("text_name")->getText(), item.item_data->itemName);
    EXPECT_EQ(find<ui::Text>("text_rank")->getText(), UiUtil::getStringByItemRank(ItemRank::Rare));
    EXPECT_EQ(find<ui::Text>("text_score")->getText(), formatText("%d", item.score));
    EXPECT_EQ(find<ui::Text>("text_item_type")->getText(), UiUtil::getStringByItemType(ItemType::Weapon0));
    // The name occurs in both panels; this is the row of the option held.
    const auto* row = find<ui::Text>("text");
    EXPECT_EQ(row->getText(), optionName(held) + ItemInfoUi::valuePart(item.options.at(held), 0));
    EXPECT_FALSE(find("mod_icon")->isVisible());
    EXPECT_EQ(find("999")->getScaleY(), 0);

    // Changed in the item itself, with no new call to setItem: the panel keeps a pointer and reads
    // the item again when the view is toggled. The level shown stops at 1000, with the real one in
    // brackets.
    item.level = 1500;
    info->toggleViewMode();
    EXPECT_EQ(find<ui::Text>("text_rank")->getText(), "Lv1000 (1500)");
    EXPECT_EQ(row->getText(), optionName(held) + formatText(" %d", item.options.at(held).level));

    // A value a hair below 3 reads as 3.
    ItemOption option;
    // Cutting off the decimals would show 2 here, or 299%, so the cases below also check that the
    // value is rounded.
    option.value = 2.9999998f;
    struct Case {
        int kind;
        std::string shown;
    };
    const std::string seconds = uiText("SEC_S");
    // The kind decides the form: whole or with two decimals, as it is, as a percentage (3 becomes
    // 300%) or followed by the unit for seconds. A kind without a form gives an empty text.
    for (const Case& c : {Case{1, " 3"}, Case{3, " 300%"}, Case{2, " 3.00"}, Case{4, " 300.00%"},
                          Case{6, " 3" + seconds}, Case{7, " 3.00" + seconds}, Case{9, ""}}) {
        option.kind = c.kind;
        EXPECT_EQ(ItemInfoUi::valuePart(option, ItemInfoUi::kValueView), c.shown) << c.kind;
    }

    // An item whose slot has since been freed is forgotten, and the display stays.
    item.valid = false;
    info->toggleViewMode();
    EXPECT_EQ(info->getItem(), nullptr);
    // The view still flips from levels back to values, although there is no item left to draw.
    EXPECT_EQ(info->getViewMode(), ItemInfoUi::kValueView);
    EXPECT_EQ(find<ui::Text>("text_rank")->getText(), "Lv1000 (1500)");
    // Handing over a freed slot anew is an error and stops the game, while one that was freed
    // after being set is just dropped.
    info->setItem(&item, ItemType::Weapon0);
    expectStopped();
}

} // namespace
