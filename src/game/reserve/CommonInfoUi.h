#pragma once

#include "game/data/ItemType.h"

#include <map>
#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class Text;
class Widget;
} // namespace engine::ui

// A four-tab info panel: skills, common values, drop rates and stat names. It holds one page for each tab, shows
// the page of the open tab and disables that tab's button; its owner binds the buttons.
class CommonInfoUi {
public:
    enum class TabType : int { Skill = 0, Common = 1, DropRate = 2, StatInfo = 3 };
    static constexpr int kTabCount = 4;

    struct TabPageBase {
        virtual ~TabPageBase() = default;
        bool refreshRequested = true;
        bool neverOpened = true;
        engine::Node* pageNode = nullptr;
        engine::ui::Widget* tabButton = nullptr;
    };
    struct SkillTabPage : TabPageBase {};
    // The texts of "enemy_hp", "elite_enemy_chance" and "double_exp_chance".
    struct CommonTabPage : TabPageBase {
        engine::ui::Text* enemyHpText = nullptr;
        engine::ui::Text* eliteEnemyChanceText = nullptr;
        engine::ui::Text* doubleExpChanceText = nullptr;
        engine::ui::Text* enemyHpValue = nullptr;
        engine::ui::Text* eliteEnemyChanceValue = nullptr;
        engine::ui::Text* doubleExpChanceValue = nullptr;
    };
    // Each row's three columns, "value_0" to "value_2".
    struct DropRateTabPage : TabPageBase {
        using Columns = std::map<int, engine::ui::Text*>;
        Columns dropRate;
        Columns dropAmount;
        Columns goldDropAmount;
        std::map<int, Columns> itemRankDrops; // by item rank, 0 to 6
        Columns bonusItemDrop;
        Columns doubleGoldChance;
    };
    struct StatInfoTabPage : TabPageBase {
        bool namesFilled = false;
        std::map<int, engine::ui::Text*> statNames; // by option id
    };

    CommonInfoUi() = default;
    CommonInfoUi(const CommonInfoUi&) = delete;
    CommonInfoUi& operator=(const CommonInfoUi&) = delete;
    virtual ~CommonInfoUi() = default;
    static std::shared_ptr<CommonInfoUi> create(engine::Node* node);

    // A tab outside the four opens nothing.
    void openTab(TabType tab, bool refresh);
    void openLastTab() { openTab(m_currentTab, true); }
    void openSkillPage();
    void openStatInfoPage();
    void openCommonPage() {}
    void openDropRatePage() {}
    void openTabByUpgradeType(ItemType /*type*/) {}
    std::map<TabType, engine::ui::Widget*> getTabButtons() const;
    engine::Node* getNode() const { return m_node; }
    TabType getCurrentTab() const { return m_currentTab; }
    TabPageBase& page(TabType tab) const { return *m_pages.at(tab); }

private:
    void initResources();
    void bindCommonPage(CommonTabPage& page);
    void bindDropRatePage(DropRateTabPage& page);

    engine::Node* m_node = nullptr;
    std::map<TabType, std::shared_ptr<TabPageBase>> m_pages;
    TabType m_currentTab = TabType::Skill;
};
