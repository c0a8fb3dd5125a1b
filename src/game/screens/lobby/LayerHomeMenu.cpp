/*
 * Handles the row of menu buttons at the bottom of the home screen: their selected and resting
 * looks, the press effect and the marks for news. bindMenu fills one entry of m_menuUis for each
 * button, and the other methods read that entry. A press goes through onButtonMenu, which swaps
 * the highlighted button and then tells the page in front to slide over to the new one. An entry
 * that could not be bound completely stays empty, and the drawing methods skip it.
 */
#include "game/screens/lobby/LayerHome.h"

#include "game/data/UiUtil.h"
#include "game/managers/ItemManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHomePageBase.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Widget.h"

namespace {

// Indexed by the numeric value of HomeMenuType, so the order must follow that enum.
constexpr const char* kMenuNodeNames[kHomeMenuCount] = {"node_shop", "node_equipment", "node_play", "node_ability",
                                                        "node_achievement"};
// An icon without its label below it sits lower.
constexpr engine::Vec2 kNormalIconShift{0, -26};
constexpr float kPressedScale = 0.9f;

bool isMenu(HomeMenuType menu)
{
    return toInt(menu) >= 0 && toInt(menu) < kHomeMenuCount;
}

bool isAnyEquippedItemUpgradable()
{
    for (EquipmentIndex position = 0; position < kEquipmentPositionCount; ++position) {
        // An equipment position with nothing in it gives null and is passed over.
        const ItemDb* item = userStore().equippedItem(position);
        if (item && UserInfoManager::getItemManager()->isEquipmentUpgradable(item))
            return true;
    }
    return false;
}

// Decides whether a button deserves its mark by asking the manager behind that page. The play
// button falls to the default and gets none.
bool hasNews(HomeMenuType menu)
{
    const UserInfoManager* user = UserInfoManager::getInstance();
    switch (menu) {
    case HomeMenuType::Shop: return UserInfoManager::getItemManager()->hasAvailableShopItems();
    case HomeMenuType::Equipment:
        return UserInfoManager::getItemManager()->hasFusableEquipments() || isAnyEquippedItemUpgradable();
    case HomeMenuType::Ability: return user->canGetNewBattleAttribute() || user->canGetNewGrowthAttribute();
    case HomeMenuType::Achievement:
        return UserInfoManager::getQuestManager()->hasWaitingQuestToGetReward(QuestCategory::Achievement);
    default: return false;
    }
}

} // namespace

void LayerHome::bindMenu(HomeMenuType menu)
{
    engine::Node* node = find(kMenuNodeNames[toInt(menu)]);
    auto* button = requireChild<engine::ui::Widget>(node, "img_btn");
    if (!button)
        return;

    std::deque<engine::Node*> labels;
    UiUtil::getLabels(node, labels);
    // Exactly one label is expected under the node; with none or several, the label stays null and
    // the button is given up below.
    const HomeMenuUi ui{.pressedPart = requireChild(node, "node_scale"),
                        .label = engine::verify(labels.size() == 1) ? labels.front() : nullptr,
                        .icon = requireChild(node, "icon"),
                        .newMark = requireChild(node, "icon_new"),
                        .selectedBackground = requireChild(node, "bg"),
                        .selectedIconPosition = {}};
    // The entry is stored only when all parts exist. A single null test, as on the icon in
    // showMenuState, is therefore enough to recognise an unbound button.
    if (!ui.pressedPart || !ui.label || !ui.icon || !ui.newMark || !ui.selectedBackground)
        return;

    m_menuUis[toInt(menu)] = ui;
    // The scene file places the icon for the selected state. The position has to be read before
    // setMenuStateToNormal moves the icon, or the shift would be built into it: an icon at height
    // 40 rests at 14 and returns to 40 when selected.
    m_menuUis[toInt(menu)].selectedIconPosition = ui.icon->getPosition();
    ui.newMark->setVisible(false);
    SetButtonClickCallback(button, "menu", toInt(menu));
    // onButtonTouchEvent uses pressedPart without a null test, which holds because the handler is
    // installed only after the entry is filled.
    button->setOnTouch(
        [this, menu](engine::ui::Widget*, engine::ui::TouchPhase phase) { onButtonTouchEvent(phase, menu); });
    setMenuStateToNormal(menu);
}

void LayerHome::onButtonMenu(HomeMenuType menu)
{
    // Pressing the button already selected does nothing, so OpenPage is not asked to slide to the
    // page in front.
    if (menu == m_selectedMenu || !engine::verify(isMenu(menu)))
        return;

    if (isMenu(m_selectedMenu))
        setMenuStateToNormal(m_selectedMenu);
    setMenuStateToSelected(menu);

    // The last selected tab index still names the page in front, since the tab changes only when
    // the closing slide has ended. That page is the one that must start the slide.
    auto* page = GetTabPage<LayerHomePageBase>(GetLastSelectedTabIndex());
    if (engine::verify(page))
        page->OpenPage(menu, nullptr);
}

void LayerHome::setMenuStateToSelected(HomeMenuType menu)
{
    showMenuState(menu, true);
    m_selectedMenu = menu;
}

void LayerHome::setMenuStateToNormal(HomeMenuType menu)
{
    showMenuState(menu, false);
}

void LayerHome::showMenuState(HomeMenuType menu, bool selected)
{
    if (!engine::verify(isMenu(menu)))
        return;
    const HomeMenuUi& ui = m_menuUis[toInt(menu)];
    if (!ui.icon)
        return;
    ui.label->setVisible(selected);
    ui.selectedBackground->setVisible(selected);
    ui.icon->setPosition(selected ? ui.selectedIconPosition : ui.selectedIconPosition + kNormalIconShift);
}

void LayerHome::onButtonTouchEvent(engine::ui::TouchPhase phase, HomeMenuType menu)
{
    // Moves are ignored so that the button keeps its size while the finger drags. A touch that
    // begins shrinks it to 0.9, and any other phase restores 1.0.
    if (phase != engine::ui::TouchPhase::Moved)
        m_menuUis[toInt(menu)].pressedPart->setScale(phase == engine::ui::TouchPhase::Began ? kPressedScale : 1.0f);
}

void LayerHome::updateNewMarkOnBottomMenu(HomeMenuType menu)
{
    if (!engine::verify(isMenu(menu)))
        return;
    if (engine::Node* mark = m_menuUis[toInt(menu)].newMark)
        mark->setVisible(hasNews(menu));
}
