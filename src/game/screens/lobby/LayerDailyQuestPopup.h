#pragma once

#include "game/screens/lobby/LobbyPopup.h"

class UiTextMultiColor;
struct QuestInfo;

// Today's six quests, the two bonuses that claiming them earns, and the time until midnight brings the next set.
class LayerDailyQuestPopup : public LobbyPopup {
public:
    LayerDailyQuestPopup() : LobbyPopup("out_game/daily_quest.csb") {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnResume() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }
    bool GetVisibleBackBtn() const override { return false; }

private:
    struct ListItemDailyQuest {
        engine::Node* item;
        std::shared_ptr<UiTextMultiColor> title;
        std::shared_ptr<QuestInfo> quest;
    };

    struct ExtraRewardUi {
        engine::Node* button;
        engine::Node* scaleNode;
        std::shared_ptr<QuestInfo> quest;
    };

    void bindRows();
    void bindExtraRewards();
    void updatePerSeconds();
    void refreshUi();
    void updateTotalAchieved();
    void onButtonReceiveReward(int row);
    void onButtonReceiveExtraReward(int slot);

    engine::Node* m_summary = nullptr;
    std::vector<ListItemDailyQuest> m_rows;
    std::vector<ExtraRewardUi> m_extraRewards;
    // What a bonus of experience brought; shown once its reward popup has gone.
    bool m_levelUpPending = false;
    int m_levelUpGems = 0;
};
