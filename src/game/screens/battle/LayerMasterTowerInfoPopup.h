/*
 * Declares a popup that keeps its widgets in two lists, tabs and rows, plus the number of the open
 * tab. Set-up fills the lists once, and later calls only change what the widgets show.
 */
#pragma once

#include "game/shell/LayerBase.h"

class UiTextMultiColor;

// Explains the master tower in four tabs of fixed help: an introduction, boss points, weapons and auras.
class LayerMasterTowerInfoPopup : public LayerBase {
public:
    LayerMasterTowerInfoPopup() : LayerBase("out_game/master_tower_info.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnResume() override {}
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

    void onButtonTab(int tab);
    void onButtonClose();
    // Without the animation.
    void closePopup() { HidePopup(this, true); }

private:
    struct TitleListItem {
        engine::ui::Text* title = nullptr;
        engine::Node* selectedMark = nullptr;
    };
    struct MasterListItem {
        engine::ui::ImageView* icon = nullptr;
        std::shared_ptr<UiTextMultiColor> title;
        std::shared_ptr<UiTextMultiColor> description;
    };

    void bindTabs();
    void bindEntries();
    void styleTabs();
    void reloadCurrentTab();

    // Indexed by tab number, in the same order as the table of topics.
    std::vector<TitleListItem> m_tabs;
    std::vector<MasterListItem> m_entries;
    engine::ui::ListView* m_introList = nullptr;
    engine::ui::ListView* m_entryList = nullptr;
    // -1 matches no tab, so the first onButtonTab takes effect even for tab 0.
    int m_currentTab = -1;
    // The size of a selected title, in whole units; idle titles are scaled down from it.
    int m_baseFontSize = 0;
};
