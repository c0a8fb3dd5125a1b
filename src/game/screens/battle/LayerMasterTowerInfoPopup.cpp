/*
 * Fills a help popup from a small table of text keys and icon patterns. Set-up collects the tab
 * and row widgets; SetData then opens the introduction, and each press on a tab goes through
 * onButtonTab, which restyles the tabs and shows one of two lists. The introduction has a list of
 * its own, while the other three tabs share four rows that are refilled on every change.
 */
#include "game/screens/battle/LayerMasterTowerInfoPopup.h"

#include "game/managers/TutorialManager.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerMasterTowerInfoPopup);

using engine::ui::ListView;
using engine::ui::Text;

namespace {

struct Topic {
    const char* key; // of the tab's title; its entries' keys add "_N" and "_N_DESC"
    // Null for the introduction, which has no rows to fill. %d takes the row, so row 2 of the boss
    // points shows btn_center_upgrade_2.png.
    const char* iconPattern;
};

// The index is the tab number. The order must match the items of list_title in the scene, and
// kIntroTab must point at the entry without an icon pattern.
constexpr Topic kTopics[] = {
    {"INTRO", nullptr},
    {"BOSS_POINT", "in_game/image/common2/btn_center_upgrade_%d.png"},
    {"MASTER_WEAPON", "in_game/image/common2/btn_center_weapon_%d.png"},
    {"MASTER_AURA", "in_game/image/common2/btn_center_aura_%d.png"},
};
constexpr int kIntroTab = 0;
constexpr int kEntryCount = 4;
constexpr engine::Rgb kIdleTabColor = engine::Rgb::hex(0x6CC2FF);
// styleTabs cuts the result to a whole number: a base size of 30 gives 25.8 and so 25.
constexpr float kIdleTabScale = 0.86f;
constexpr float kRefillDelay = 0.001f;

} // namespace

void LayerMasterTowerInfoPopup::SetupKanvoScene()
{
    for (const char* name : {"auto_back", "btn_close"}) {
        onClick(name, [this] {
            playButtonSound();
            onButtonClose();
        });
    }
    bindTabs();
    bindEntries();
}

void LayerMasterTowerInfoPopup::bindTabs()
{
    auto* list = requireChild<ListView>(find("node_tabs"), "list_title");
    list->setScrollBarWidth(0);
    for (int tab = 0; tab < std::ssize(kTopics); ++tab) {
        const engine::Node* item = list->getItem(tab);
        m_tabs.push_back({requireChild<Text>(item, "text_title"), requireChild(item, "img_selected")});
        m_tabs.back().title->setText(uiText(kTopics[tab].key));
        onClick(requireChild(item, "btn"), [this, tab] {
            playButtonSound();
            onButtonTab(tab);
        });
    }
    // Read before styleTabs changes any size. Every later size is worked out from this value, so
    // changing tabs again and again does not shrink the titles further.
    m_baseFontSize = static_cast<int>(m_tabs.front().title->getFontSize());
}

void LayerMasterTowerInfoPopup::bindEntries()
{
    m_introList = find<ListView>("listview_0");
    m_entryList = find<ListView>("listview_1");
    m_introList->setScrollBarWidth(0);
    m_entryList->setScrollBarWidth(0);

    // The rows come from the scene and are never added here, so their number has to match what
    // reloadCurrentTab expects.
    engine::verify(m_entryList->getItemCount() == kEntryCount);
    for (const engine::Node* item : m_entryList->getItems()) {
        m_entries.push_back({requireChild<engine::ui::ImageView>(item, "icon"),
                             UiTextMultiColor::create(requireChild<Text>(item, "title")),
                             UiTextMultiColor::create(requireChild<Text>(item, "desc"))});
    }
}

void LayerMasterTowerInfoPopup::SetData(const ScreenData* /*data*/)
{
    // m_currentTab starts at -1, so this first call is not taken for a repeat and does fill the
    // popup.
    onButtonTab(kIntroTab);
}

void LayerMasterTowerInfoPopup::OnEnter()
{
    // The tutorial step ends only when the entrance has finished playing, not when the popup is
    // opened.
    playBlocking("show", [] { TutorialManager::PostTutorialStepEndMessage("OPEN_MASTER_TOWER"); });
}

void LayerMasterTowerInfoPopup::onButtonClose()
{
    closeAnimated();
}

void LayerMasterTowerInfoPopup::onButtonTab(int tab)
{
    // Pressing the open tab again stops here, which spares the refill and its delay.
    if (tab == m_currentTab)
        return;

    m_currentTab = tab;
    styleTabs();
    setText("text_desc", uiText(formatText("MASTER_TOWER_DESC_%d", tab)));
    m_introList->setVisible(tab == kIntroTab);
    m_entryList->setVisible(tab != kIntroTab);
    if (tab == kIntroTab)
        return;
    // Filled once more when the list has laid out the new texts, with touches held off until then.
    reloadCurrentTab();
    CallFuncAfterDelay([this] { reloadCurrentTab(); }, kRefillDelay, true);
}

void LayerMasterTowerInfoPopup::styleTabs()
{
    const auto fullSize = static_cast<float>(m_baseFontSize);
    for (int tab = 0; tab < std::ssize(m_tabs); ++tab) {
        const bool selected = tab == m_currentTab;
        m_tabs[tab].selectedMark->setVisible(selected);
        m_tabs[tab].title->setTextColor(selected ? engine::colors::kWhite : kIdleTabColor);
        m_tabs[tab].title->setFontSize(selected ? fullSize : std::trunc(fullSize * kIdleTabScale));
    }
}

void LayerMasterTowerInfoPopup::reloadCurrentTab()
{
    engine::verify(std::ssize(m_entries) == kEntryCount);
    // The introduction has no icon pattern to format, so it must not get as far as the rows.
    if (m_currentTab == kIntroTab)
        return;
    const Topic& topic = kTopics[m_currentTab];
    for (int row = 0; row < std::ssize(m_entries); ++row) {
        const MasterListItem& entry = m_entries[row];
        entry.icon->setPicture(formatText(topic.iconPattern, row), engine::ui::PictureSource::Frame);
        // For row 2 of the boss points the keys are BOSS_POINT_2 and BOSS_POINT_2_DESC.
        entry.title->SetString(uiText(formatText("%s_%d", topic.key, row)));
        entry.description->SetString(uiText(formatText("%s_%d_DESC", topic.key, row)));
    }
}
