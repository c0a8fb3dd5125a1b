/*
 * Drives the equipment, fusion, runestone creation and master inventory screens with scripted
 * commands, then checks what they show and what the user's store holds. The driven tests sign in,
 * most of them give themselves items, and the positions they click later follow from what was
 * given. The screens are worked in two ways, by taps on nodes and by OnBtnClick with a click's
 * name and a value, and both must lead to the same result. Two plain tests at the start need no
 * running game, and a parameterised suite at the end measures the lists in tall windows.
 */
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/data/ItemType.h"
#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/ItemGrid.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/shell/LayerBase.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/DrivenGame.h"

#include <algorithm>

namespace {

using EquipmentScreensTest = DrivenGame;

// Builds a bare piece for the sort test. The slot number serves as the piece's label in the
// expected orders. The kind lives in item_data, so that object has to be created before the kind
// can be set.
ItemDb piece(int slot, ItemType kind, ItemRank rank, ItemIndex design, int level)
{
    ItemDb item;
    item.slot_index = slot;
    item.item_data = DataItem::Create();
    item.item_data->itemKind = kind;
    item.rank = rank;
    item.data_index = design;
    item.level = level;
    return item;
}

// The container orders the pieces by key as it is filled, so walking it gives the result. It holds
// pointers into items, which must not grow or move while sorted is in use.
std::vector<int> slotsInOrder(std::vector<ItemDb>& items, EquipmentSortType type)
{
    SortedEquipments sorted;
    for (ItemDb& item : items)
        sorted.emplace(equipmentSortKey(item, type), &item);
    std::vector<int> slots;
    for (const auto& [key, item] : sorted)
        slots.push_back(item->slot_index);
    return slots;
}

TEST(EquipmentOrder, RunsByKindOrByRankThenByDesignAndLevel)
{
    std::vector items{
        piece(0, ItemType::Runestone, ItemRank::Epic, 2000, 0), piece(1, ItemType::Weapon0, ItemRank::Good, 1001, 9),
        piece(2, ItemType::Weapon0, ItemRank::Good, 1000, 0),   piece(3, ItemType::Weapon0, ItemRank::Good, 1000, 5),
        piece(4, ItemType::Accessory, ItemRank::Epic, 1400, 0), piece(5, ItemType::Weapon0, ItemRank::Rare, 1002, 0),
    };
    // Weapons come first, then the accessory, then the runestone. Among the weapons the Rare one
    // (5) leads; the Good ones follow by rising design and, within design 1000, by falling level:
    // 3 at level 5, 2 at level 0, then 1, whose level 9 doesn't help it past a lower design.
    EXPECT_EQ(slotsInOrder(items, EquipmentSortType::ByEquipment), (std::vector{5, 3, 2, 1, 4, 0}));
    // Rank now outweighs kind, so the two Epic pieces lead. Kind still settles their tie, which
    // puts the accessory (4) before the runestone (0).
    EXPECT_EQ(slotsInOrder(items, EquipmentSortType::ByRarity), (std::vector{4, 0, 5, 3, 2, 1}));
}

TEST(OptionTexts, ShowTheSignApartAndLoseNoPercentToRounding)
{
    using namespace OptionDataType;
    // An Integer is cut, not rounded: 48.9 shows as 48. A Percent must not be cut the same way,
    // because the float nearest 0.53 lies slightly below it and its hundredfold would drop to 52.
    // The kind 0 gives an empty text even though its value is 1.
    const std::tuple<int, float, const char*> cases[] = {
        {Integer, 48.9f, "+ 48"},  {Decimal, 0.1f, "+ 0.10"},           {Percent, 0.53f, "+ 53%"},
        {Percent, -0.06f, "- 6%"}, {PrecisePercent, 0.055f, "+ 5.50%"}, {0, 1, ""},
    };
    for (const auto& [kind, value, text] : cases)
        EXPECT_EQ(signedOptionText({.value = value, .kind = kind}), text);
}

TEST_F(EquipmentScreensTest, UpgradesTurnFastAfterTheSecondOfAShowing)
{
    // The items given first pay for the three upgrades below; without enough of them the later
    // taps would not upgrade.
    run("sign-in\ngive 100 9000\ngive 500 90\nopen LayerEquipmentInfo item_db_index=0");
    const std::string upgrade = "tap LayerEquipmentInfo/btn_upgrade\n";
    run(upgrade + "wait 2");
    EXPECT_FALSE(gameStatus().fastUpgrade);
    run(upgrade + "wait 2");
    EXPECT_TRUE(gameStatus().fastUpgrade);

    // The third upgrade is the first to run fast: after 0.35 seconds the screen must take touches
    // again, where the two before it were given 2 seconds.
    run(upgrade + "wait 0.35");
    EXPECT_FALSE(shown<LayerBase>("LayerEquipmentInfo").IsTouchBlocked());
    // The flag lives in the game status, which outlasts the screen, so closing has to clear it or
    // the next showing would start out fast.
    run("key back\nwait 1");
    EXPECT_FALSE(gameStatus().fastUpgrade);
}

TEST_F(EquipmentScreensTest, AFullInventoryListsEveryPieceAndCollapsesAgain)
{
    // 995 pieces fill 199 rows of five, and the runestone begins one more. That row has index 200
    // because another entry stands before the rows.
    run("sign-in\ngive-equipment 1001 0 995\ntap LayerHome/node_equipment/img_btn\nwait 1");
    auto& list = shown<engine::ui::ListView>("LayerEquipment/listview");
    const float fullHeight = list.getInnerSize().height;

    // 996 spare pieces: the runestone is alone in the last row.
    const engine::Node* lastRow = list.getItem(200);
    EXPECT_TRUE(lastRow->findChild("item_0")->isVisibleInTree());
    EXPECT_FALSE(lastRow->findChild("item_1")->isVisible());

    // One piece fewer leaves 995, which fill their rows exactly, so the last row has nothing to
    // show. The store is changed directly here, and the tap on btn_align is what makes the page
    // lay out its list again.
    userStore().item.back().valid = false;
    run("tap LayerEquipment/btn_align");
    // The row is hidden and not destroyed, which is why lastRow may still be read here. The inner
    // height has to shrink with it, or the list would scroll on into empty space.
    EXPECT_FALSE(lastRow->isVisible());
    EXPECT_LT(list.getInnerSize().height, fullHeight);
}

// The page's clicks by their names, as its slots send them: each opens what its slot holds, and a value that names no
// slot holding anything, as a place past the shown items or a scroll kind that has run out, opens nothing.
TEST_F(EquipmentScreensTest, TheSlotClicksOpenWhatTheirSlotsHold)
{
    // These gifts fix the positions used below: the shown items are the 1001 piece at 0, the ring
    // at 1 and the runestone at 2, and the scroll kinds are 500 at 0 and 505 at 1.
    run("sign-in\ngive-equipment 1001 1\ngive-equipment 1400 3\ngive 500 3\ngive 505 1\n"
        "tap LayerHome/node_equipment/img_btn\nwait 1");
    auto& page = shown<LayerBase>("LayerEquipment");
    const auto click = [&page](const char* name, int value) {
        EXPECT_FALSE(page.OnBtnClick(nullptr, name, value)) << name << " " << value;
    };

    struct Opening {
        const char* click;
        int value;
        const char* check;
    };
    const Opening openings[] = {
        {"equipment_slot", 1, "expect-text LayerEquipmentInfo/text_item_name Ring"},
        {"equipment_slot", 2, "expect-text LayerRunestoneInfo/text_item_name Fireballs"},
        {"equipped_slot", 0, "expect-text LayerEquipmentInfo/buttons_2/btn_equip Unequip"},
        {"scroll_slot", 1, "expect-text LayerMaterialInfo/text_item_name Runestone Scroll"},
    };
    // Each popup is closed again before the next click, so that every check reads a popup opened
    // by its own click.
    for (const Opening& opening : openings) {
        click(opening.click, opening.value);
        run(std::string(opening.check) + "\nkey back\nwait 1");
    }

    // The runestone scrolls run out; the page sees it when the popup above it closes.
    run("give 505 -1");
    // Opening and closing this popup is only the means to make the page refresh. Once it has, the
    // second scroll place is gone, and scroll_slot 1, which opened a popup above, belongs to the
    // list of values that open nothing.
    click("scroll_slot", 0);
    run("expect-text LayerMaterialInfo/text_quantity : 3$\nkey back\nwait 1\n"
        "await-gone LayerEquipment/listview/#3/item_1");

    // Places 0 to 2 hold the shown items, so 3 is the first one past them. The negative values
    // check the lower end of the range.
    const std::pair<const char*, int> nothing[] = {
        {"equipped_slot", 4},   {"equipped_slot", 10}, {"equipped_slot", -1}, {"equipment_slot", 3},
        {"equipment_slot", -1}, {"scroll_slot", 1},    {"scroll_slot", 6},
    };
    for (const auto& [name, value] : nothing) {
        click(name, value);
        run("wait 1");
        for (const char* screen : {"LayerEquipmentInfo", "LayerRunestoneInfo", "LayerMaterialInfo"}) {
            EXPECT_EQ(drive::findShown(screen), nullptr) << name << " " << value << " opened " << screen;
            // A screen that opened against the expectation is closed here, so one failure does not
            // spill over into the cases after it.
            if (drive::findShown(screen))
                run("key back\nwait 1");
        }
    }
}

// A held slot draws its face at 0.9 and is back at 1 once let go, on the page and on the screens it opens.
TEST_F(EquipmentScreensTest, AHeldSlotShrinksItsFaceUntilLetGo)
{
    run("sign-in\ngive-equipment 1001 1 3\ngive 500 3\ntap LayerHome/node_equipment/img_btn\nwait 1");
    struct Held {
        const char* opening; // what brings the slot into sight
        const char* slot;
        const char* face;
        const char* closing; // what puts away what the tap opened
    };
    // The rows run in this order in one session and lean on each other. An empty closing leaves
    // the screen open for the next row: the fourth opens the fusion screen that the fifth presses
    // in, and the sixth opens the creation screen for the last two.
    const Held held[] = {
        {"", "LayerEquipment/item_slot_0", "node", "key back"},
        {"", "LayerEquipment/listview/#1/item_0", "rank_bg", "key back"},
        {"", "LayerEquipment/listview/#3/item_0", "rank_bg", "key back"},
        {"tap LayerEquipment/btn_fuse", "LayerEquipmentFuse/listview/item_0", "rank_bg", ""},
        {"", "LayerEquipmentFuse/item_slot_0", "node", "key back"},
        {"open LayerRunestoneCreate", "LayerRunestoneCreate/node_rune_list/item_0", "rank_bg", ""},
        {"tap LayerRunestoneCreate/btn_view_material", "LayerRunestoneCreate/node_before_fusion/item_0", "rank_bg", ""},
        {"", "LayerRunestoneCreate/item_slot_0", "node", "key back"},
    };
    for (const Held& each : held) {
        // An empty opening only puts a blank line before the wait. The press is held across the
        // run calls until the release below.
        run(std::string(each.opening) + "\nwait 1\npress " + each.slot);
        const std::string face = std::string(each.slot) + "/" + each.face;
        EXPECT_FLOAT_EQ(shown(face).getScale(), 0.9f) << face;
        // Letting go also completes the tap, so whatever the slot opens is open from here on, and
        // the row's closing has to put it away.
        run("release\nwait 0.1");
        EXPECT_FLOAT_EQ(shown(face).getScale(), 1) << face;
        run(std::string(each.closing) + "\nwait 1");
    }
}

// The master inventory's button sends "disassemble", which opens bulk disassembly as its tap does.
TEST_F(EquipmentScreensTest, TheMasterInventoryDisassemblesByItsClick)
{
    run("sign-in\nopen LayerMasterEquipment\nwait 1");
    EXPECT_FALSE(shown<LayerBase>("LayerMasterEquipment").OnBtnClick(nullptr, "disassemble", {}));
    // The popup from the click must be gone before the tap, or the last await would be met by the
    // old one and prove nothing.
    run("await LayerMasterEquipmentDisassembly 2\nkey back\nwait 1\nawait-gone LayerMasterEquipmentDisassembly 2\n"
        "tap LayerMasterEquipment/btn_disassemble\nawait LayerMasterEquipmentDisassembly 2");
}

// The fusion screen's clicks by their names do what the taps on its slots and buttons do; a value that names no slot
// holding anything changes nothing.
TEST_F(EquipmentScreensTest, TheFusionClicksChooseAndFuse)
{
    run("sign-in\ngive-equipment 1001 1 3\ntap LayerHome/node_equipment/img_btn\ntap LayerEquipment/btn_fuse\nwait 1");
    auto& fuse = shown<LayerBase>("LayerEquipmentFuse");
    // OnBtnClick is expected to return false for clicks that act as well as for those that don't,
    // so the effects are checked separately through the nodes.
    const auto click = [&](const char* name, int value = 0) {
        EXPECT_FALSE(fuse.OnBtnClick(nullptr, name, value)) << name << " " << value;
        run("wait 0.1");
    };

    // equipment_slot takes a position in the list, while material_slot takes a place among the
    // chosen pieces. Picking in the order 0, 1, 2 makes both numbers agree, so material_slot 2
    // below takes out list item 2.
    for (int position : {0, 1, 2})
        click("equipment_slot", position);
    run("await LayerEquipmentFuse/btn_fuse 1\nawait LayerEquipmentFuse/listview/item_2/check_icon 1");
    click("material_slot", 2);
    run("await-gone LayerEquipmentFuse/btn_fuse 1\nawait-gone LayerEquipmentFuse/listview/item_2/check_icon 1");

    // With two pieces chosen, each of these must leave things as they are. Place 2 has just been
    // emptied, position 3 lies past the three pieces, and "fuse" lacks its third piece.
    const std::pair<const char*, int> nothing[] = {
        {"equipment_slot", 3}, {"equipment_slot", -1}, {"material_slot", 2},
        {"material_slot", 3},  {"material_slot", -1},  {"fuse", 0},
    };
    for (const auto& [name, value] : nothing) {
        click(name, value);
        // The waiting time of 0 makes these lines check the state as it stands now, so a change
        // that comes and goes later can't satisfy them.
        run("await LayerEquipmentFuse/listview/item_0/check_icon 0\n"
            "await LayerEquipmentFuse/listview/item_1/check_icon 0\n"
            "await-gone LayerEquipmentFuse/listview/item_2/check_icon 0\n"
            "await-gone LayerEquipmentFuse/btn_fuse 0");
    }

    // Place 0 is the base. Taking it out clears the other choice too, so both remaining check
    // marks go.
    click("material_slot", 0);
    run("await-gone LayerEquipmentFuse/listview/item_0/check_icon 1\n"
        "await-gone LayerEquipmentFuse/listview/item_1/check_icon 1");
    // Picking in reverse makes item 2 the base this time, which shows that the base is the first
    // piece picked and not the first in the list.
    for (int position : {2, 1, 0})
        click("equipment_slot", position);
    click("fuse");
    run("await LayerEquipmentFuse/node_after_fusion 5\nexpect-text LayerEquipmentFuse/text_item_rank Magic\nwait 4");
    click("close");
    run("await-gone LayerEquipmentFuse 5");
}

// The large square is the base as it is, at its own rank and in its frame; the line below it names that rank and the
// one the fusion gives, each in its colour. After the fusion the square and the title show the rank it has become.
TEST_F(EquipmentScreensTest, TheFusionShowsTheBaseAsItIsAndWhatItBecomes)
{
    // Before a pick the hint is shown and the rank line is hidden; the two swap as soon as there
    // is a base.
    run("sign-in\ngive-equipment 1001 1 3\ntap LayerHome/node_equipment/img_btn\ntap LayerEquipment/btn_fuse\n"
        "await LayerEquipmentFuse/listview/#0/item_2\nawait LayerEquipmentFuse/text_fusion_hint 0\n"
        "await-gone LayerEquipmentFuse/node_rank_change 0");
    // Looks the picture up on each call, so it gives the frame as it is at that moment, before or
    // after the fusion.
    const auto frame = [&] {
        return shown<engine::ui::ImageView>("LayerEquipmentFuse/item_slot_0/rank_bg").getPicture();
    };
    const auto expectRank = [&](const char* label, ItemRank rank) {
        const auto& text = shown<engine::ui::Text>(std::string("LayerEquipmentFuse/") + label);
        EXPECT_EQ(text.getText(), UiUtil::getStringByItemRank(rank)) << label;
        EXPECT_EQ(text.getTextColor(), UiUtil::getColor4bByItemRank(rank)) << label;
    };

    // The first pick sets the base and the other two add materials. The checks repeat after each,
    // because a further material must not alter the base's frame or the two ranks.
    for (const char* pick : {"item_0", "item_1", "item_2"}) {
        run(std::string("tap LayerEquipmentFuse/listview/") + pick + "\nwait 0.2");
        EXPECT_EQ(frame(), UiUtil::getItemRankBgPath(ItemRank::Good)) << pick;
        expectRank("text_rank_now", ItemRank::Good);
        expectRank("text_rank_next", ItemRank::Magic);
        run("await-gone LayerEquipmentFuse/text_fusion_hint 0");
    }

    // Giving the base back returns the screen to its first state, hint and all, so the three
    // pieces have to be picked afresh before fusing.
    run("tap LayerEquipmentFuse/item_slot_0\nawait-gone LayerEquipmentFuse/node_rank_change 1\n"
        "await LayerEquipmentFuse/text_fusion_hint 0");
    for (const char* pick : {"item_0", "item_1", "item_2"})
        run(std::string("tap LayerEquipmentFuse/listview/") + pick);
    run("tap LayerEquipmentFuse/btn_fuse\nawait LayerEquipmentFuse/node_after_fusion 5\nwait 4");
    EXPECT_EQ(frame(), UiUtil::getItemRankBgPath(ItemRank::Magic));
    expectRank("text_item_rank", ItemRank::Magic);
}

// So do runestone creation's, on both of its lists at once: the runestones and the materials for the one chosen.
TEST_F(EquipmentScreensTest, TheRunestoneClicksPickAndCreate)
{
    run("sign-in\ngive-equipment 1001 1 3\ngive 100 100000\nopen LayerRunestoneCreate\nwait 1");
    auto& create = shown<LayerBase>("LayerRunestoneCreate");
    const auto click = [&](const char* name, int value = 0) {
        EXPECT_FALSE(create.OnBtnClick(nullptr, name, value)) << name << " " << value;
        run("wait 0.1");
    };
    const auto selectedName = [&] {
        return shown<engine::ui::Text>("LayerRunestoneCreate/node_selected_runstone/text_item_name").getText();
    };

    // Slot 1 is chosen first so that the name differs from slot 0's. If 99 or -1 fell back to the
    // first slot, the name would turn to War Cry and the check after them would fail.
    click("runestone_slot", 1);
    EXPECT_NE(selectedName(), "War Cry");
    click("runestone_slot", 99);
    click("runestone_slot", -1);
    EXPECT_NE(selectedName(), "War Cry");
    click("runestone_slot", 0);
    EXPECT_EQ(selectedName(), "War Cry");

    click("view_material");
    run("await LayerRunestoneCreate/btn_create 2\nwait 1");
    for (int position : {0, 1})
        click("equipment_slot", position);
    // Here the places are independent: emptying place 0 leaves the piece at place 1 chosen, unlike
    // the fusion screen, where place 0 takes the rest with it. Place 2 was never filled and
    // position 99 doesn't exist, so neither changes anything.
    click("material_slot", 0);
    click("material_slot", 2);
    click("equipment_slot", 99);
    run("await-gone LayerRunestoneCreate/node_before_fusion/item_0/check_icon 1\n"
        "await LayerRunestoneCreate/node_before_fusion/item_1/check_icon 1");
    // Only one piece is chosen at this point, so the screen answers with a popup asking for three,
    // and that has to be closed before going on.
    click("create");
    run("expect-text LayerCommonPopup three\ntap LayerCommonPopup/okBtn0\nwait 1");

    // Three are spent and one is made.
    const auto owned = [] { return std::ranges::count_if(userStore().item, &ItemDb::valid); };
    // Counts valid entries and not the store's size, since a spent entry can stay in the store
    // with its valid flag off. Item 1 is still chosen, so adding 0 and 2 makes three; the count
    // then changes by -3 + 1 = -2.
    const auto before = owned();
    for (int position : {0, 2})
        click("equipment_slot", position);
    click("create");
    run("await-gone LayerRunestoneCreate/btn_create 1\nwait 4\n"
        "expect-text LayerRunestoneCreate/node_selected_items/text_item_name War Cry");
    EXPECT_EQ(owned(), before - 2);

    // With runestones still to make, the first close goes back to their list.
    click("close");
    run("await LayerRunestoneCreate/btn_view_material 2\nwait 1");
    click("close");
    run("await-gone LayerRunestoneCreate 5");
}

// The scene file hides the button of the other step; the popup must not rely on that.
TEST_F(EquipmentScreensTest, AnEnchantStepOutOfTurnChangesNothing)
{
    run("sign-in\ndrop-master 3000 1 1\ngive 550 20\ngive 100 900\nopen LayerMasterEquipment\n"
        "tap LayerMasterEquipment/item_0\ntap LayerMasterEquipmentInfo/buttons_3/btn_enchant\n"
        "tap LayerMasterEquipmentEnchant/node_option_1/btn_option");
    // A reference, so the checks below read the live item, while optionsBefore is a copy that
    // keeps the options from before the first tap.
    const ItemDb& item = userStore().item2[8];
    const auto optionsBefore = item.options;
    // The two buttons lie on one spot.
    const auto swapAndTap = [this](const std::string& shownButton, const std::string& hiddenButton) {
        // Swaps the buttons by hand so that the one whose turn it isn't receives the tap, then
        // puts them back for the steps that follow. The other button must be hidden, as it would
        // otherwise compete for the same touch.
        drive::findNodes("LayerMasterEquipmentEnchant/" + hiddenButton).at(0)->setVisible(false);
        drive::findNodes("LayerMasterEquipmentEnchant/" + shownButton).at(0)->setVisible(true);
        run("tap LayerMasterEquipmentEnchant/" + shownButton + "\nwait 1");
        drive::findNodes("LayerMasterEquipmentEnchant/" + shownButton).at(0)->setVisible(false);
        drive::findNodes("LayerMasterEquipmentEnchant/" + hiddenButton).at(0)->setVisible(true);
    };

    // Completing before there is anything to complete must leave the options alone and no option
    // marked as enchanted.
    swapAndTap("btn_complete", "btn_enchant");
    EXPECT_EQ(item.options, optionsBefore);
    EXPECT_EQ(item.enchanted_option, enOptionType::None);

    // One real enchantment, confirmed in the popup, brings the screen to the step where
    // btn_complete is due.
    run("tap LayerMasterEquipmentEnchant/btn_enchant\ntap LayerCommonPopup/okBtn1\n"
        "await LayerMasterEquipmentEnchant/btn_complete\nwait 1");
    const int scrolls = userStore().stack_item[ItemId::MasterMaterial].amount;
    // Enchanting again before completing must neither ask for confirmation nor spend material. The
    // count of 1 is the real enchantment above; a second one would make it 2.
    swapAndTap("btn_enchant", "btn_complete");
    run("await-gone LayerCommonPopup 0");
    EXPECT_EQ(userStore().stack_item[ItemId::MasterMaterial].amount, scrolls);
    EXPECT_EQ(item.enchant_count, 1);
}

// An inventory screen in a window of some shape, with more pieces than its list shows at once.
struct InventoryWindow {
    const char* window;
    const char* opening;
    const char* sceneFile;
    // Path of the list in the running game. In the scene file the same list is found by the name
    // "listview".
    const char* list;
    // What lies under the list's lower end.
    const char* below;
};

class InventoryWindowTest : public DrivenGame, public testing::WithParamInterface<InventoryWindow> {
protected:
    // Hidden rows stay in the list, so the last index need not be the last line in sight; this
    // walks back past them. The list must hold at least one item, as the search starts at the
    // count minus one and stops at 0 without checking that row.
    static const engine::ui::Widget& lastShownItem(const engine::ui::ListView& list)
    {
        int index = list.getItemCount() - 1;
        while (index > 0 && !list.getItem(index)->isVisible())
            --index;
        return *list.getItem(index);
    }
};

// A taller window lengthens the list at both ends, so that it keeps the distances from the window's edges that the
// scene file gives it; scrolled to its end, the last line lies in the list and above what is below the list.
TEST_P(InventoryWindowTest, TheListFillsTheWindowAndEndsInSight)
{
    // The window takes its shape before the game signs in and the screen is laid out. Sixty pieces
    // make the list longer than its view, which the scroll to the end needs.
    const InventoryWindow& fit = GetParam();
    run(std::string("window ") + fit.window + "\nsign-in\ngive-equipment 1000 0 60\n" + fit.opening + "\nwait 1");
    // A second, untouched load of the scene file gives the designed box to compare with. The Ref
    // keeps that tree alive while it is measured.
    const engine::Ref<engine::Node> design = engine::SceneFile::load(fit.sceneFile);
    const engine::Rect designed = design->findChild("listview")->getWorldBox();
    const float designHeight = CEnv::getInstance()->getDesignSize().height;
    const float windowHeight = engine::Engine::get().getSceneSize().height;

    auto& list = shown<engine::ui::ListView>(fit.list);
    const engine::Rect box = list.getWorldBox();
    // Heights count upwards from the foot, so the distance to the top is the height minus maxY and
    // the distance to the foot is minY itself. A list designed to end 100 below the top must still
    // end 100 below it in a taller window.
    EXPECT_FLOAT_EQ(windowHeight - box.maxY(), designHeight - designed.maxY()) << "the top";
    EXPECT_FLOAT_EQ(box.minY(), designed.minY()) << "the foot";

    // The drag is far longer than the list, so it stops at the list's end whatever the row height.
    run(std::string("drag ") + fit.list + " 0 30000\nwait 1");
    const float floor = shown(fit.below).getWorldBox().maxY();
    // Measures the parts and not the row, and skips hidden ones, since a partly filled last row
    // has places that show nothing.
    for (const auto& part : lastShownItem(list).getChildren()) {
        if (!part->isVisible())
            continue;
        EXPECT_GE(part->getWorldBox().minY(), std::max(floor, box.minY())) << part->getName();
        EXPECT_LE(part->getWorldBox().maxY(), box.maxY()) << part->getName();
    }
}

// The equipment page runs in two proportions, about 2.22 and 2.17 times as high as wide. The home
// screen's menu lies below its list, while the other two screens have their own back button there.
INSTANTIATE_TEST_SUITE_P(
    Windows, InventoryWindowTest,
    testing::Values(InventoryWindow{"720x1600", "tap LayerHome/node_equipment/img_btn", "out_game/equipment.csb",
                                    "LayerEquipment/listview", "LayerHome/menu"},
                    InventoryWindow{"1080x2340", "tap LayerHome/node_equipment/img_btn", "out_game/equipment.csb",
                                    "LayerEquipment/listview", "LayerHome/menu"},
                    InventoryWindow{"720x1600", "open LayerMasterEquipment", "out_game/master_equipment.csb",
                                    "LayerMasterEquipment/listview", "LayerMasterEquipment/btn_back"},
                    InventoryWindow{"720x1600", "open LayerEquipmentFuse", "out_game/equipment_fuse.csb",
                                    "LayerEquipmentFuse/listview", "LayerEquipmentFuse/btn_back"}));

} // namespace
