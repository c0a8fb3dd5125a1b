#pragma once

#include "game/shell/LayerBase.h"

#include <deque>
#include <map>
#include <memory>

namespace engine::ui {
class ListView;
class Text;
class Widget;
} // namespace engine::ui
class InvenAssetUi;
class RelicSlot;
class UiTextMultiColor;

// The start of a dungeon: the player picks a dungeon type, up to four party members and one of twenty levels, sees
// five relic rewards with their chances and the goods owned, and starts, which spends the ticket cost, writes the
// type into the next game's order and announces "open_dungeon" once the popup has closed.
class LayerDungeonLobby : public LayerBase {
public:
    static constexpr int kMemberCount = 4;
    static constexpr int kLevelCount = 20;
    static constexpr int kRelicCount = 5;

    struct TitleListItem {
        int dungeonType = -1; // a GameMode
        engine::Node* selectionMarker = nullptr;
    };
    struct PartyMemberUi {
        int index = 0;
        bool marked = false;
        int level = 0;
        engine::ui::Widget* button = nullptr;
        engine::Node* checkIcon = nullptr;
        engine::ui::Text* levelText = nullptr;
        engine::ui::Text* stageLevelText = nullptr;
    };
    struct DungeonLevelListItem {
        int index = 0;
        int level = 0;
        engine::ui::Widget* row = nullptr;
        engine::ui::Widget* button = nullptr;
        engine::ui::Text* rankText = nullptr;
        engine::Node* selectedImage = nullptr;
    };

    LayerDungeonLobby() : LayerBase("out_game/dungeon_selection.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void OnResume() override {}
    void OnEnter() override;
    void OnHide() override {}
    bool IsAddLayerCommon() const override { return false; }

    void onButtonDungeonType(int index);
    void onButtonSelectCharacter(int index);
    void onButtonSelectLevel(int index);
    void onButtonStartDungeon();
    void onButtonClose();
    void closePopup();
    void resetSelectedCharacters();
    void toggleCharacterCheck(int index);
    void reloadDungeonLevelList();
    void initCharacterInfo() {}
    void updateDungeonLevelInfo() {}

    const std::deque<std::shared_ptr<PartyMemberUi>>& getMembers() const { return m_members; }
    const std::deque<std::shared_ptr<DungeonLevelListItem>>& getLevelRows() const { return m_levelRows; }
    const std::deque<int>& getSelection() const { return m_selection; }
    int getSelectedLevel() const { return m_selectedLevel; }
    // Nothing in the game sets these; they stand for what a dungeon's record would give.
    void setPartySize(int size) { m_partySize = size; }
    void setTicketCost(int cost) { m_ticketCost = cost; }

private:
    void bindParty();
    void bindLevels();
    void bindRewards();
    const TitleListItem* selectedType() const;

    engine::ui::ListView* m_typeList = nullptr;
    std::deque<std::shared_ptr<TitleListItem>> m_types;
    int m_selectedType = 0;
    engine::ui::Text* m_memberCountText = nullptr;
    int m_partySize = 0;
    std::deque<std::shared_ptr<PartyMemberUi>> m_members;
    std::deque<int> m_selection;
    engine::ui::ListView* m_levelList = nullptr;
    std::deque<std::shared_ptr<DungeonLevelListItem>> m_levelRows;
    int m_selectedLevel = 0;
    std::shared_ptr<UiTextMultiColor> m_enemyLevelText;
    std::shared_ptr<UiTextMultiColor> m_levelDescText;
    std::shared_ptr<InvenAssetUi> m_assets;
    int m_ticketCost = 0;
    engine::ui::Text* m_costText = nullptr;
    engine::ui::Text* m_dungeonNameText = nullptr;
    std::shared_ptr<UiTextMultiColor> m_dungeonDescText;
    bool m_startRequested = false;
    engine::ui::Text* m_rewardTitleText = nullptr;
    std::map<int, std::shared_ptr<RelicSlot>> m_relicSlots;
    std::map<int, engine::ui::Text*> m_chanceTexts;
    std::map<int, engine::Node*> m_typeNodes;
};
