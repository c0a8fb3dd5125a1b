#pragma once

#include "game/screens/lobby/LayerHomePageBase.h"
#include "game/screens/lobby/ListItemAchievement.h"
#include "game/screens/lobby/QuestList.h"

// The achievements page of the home screen: every achievement at its current step, and the total score. The tutorial
// can have it claim a row's reward, and ask where that row's button is.
class LayerAchievement : public LayerHomePageBase, public ListItemAchievementDelegate {
public:
    explicit LayerAchievement(LayerHome* home) : LayerHomePageBase(home, "out_game/achievement.csb") {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnResume() override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;
    void registerButtonCallbacks(int index, engine::ui::Widget* rewardButton, engine::Node* scaleNode) override;

    void onButtonReceiveReward(int row);

private:
    void refreshListview();
    void updateScore();
    void reportRewardButtonRect(int row) const;

    engine::ui::ListView* m_listView = nullptr;
    engine::Node* m_background = nullptr;
    std::unique_ptr<QuestList> m_quests;
};
