#pragma once

#include "game/screens/battle/GameResultBook.h"
#include "game/shell/LayerBase.h"

class ItemIcon2;

// Ends every game. Filling it books the game; it then shows the score and the booty, counts the experience into the
// level bar, and leads back to the home screen. The back key does what a tap does: nothing until the experience is
// counted in and saved, then it leaves.
class LayerGameResult : public LayerBase {
public:
    LayerGameResult();

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnResume() override { m_awaitsLevelUpPopup = false; }
    void OnAniEnded(const std::string& name) override;
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    void onKeyReleased(engine::Key key) override;

    void onButtonClose();
    void refreshMyPercentage();
    void arrangeMyScorePercentUi();
    // Adds the phase logs up into the rule's battle log.
    void setBattleLogData();

private:
    void showHeading();
    void showScore();
    void showPvpRating();
    void showBooty();
    void setPercentageShown(bool shown);

    void showLevel();
    void showExperience();
    void countExperience();
    void rewardLevelUp();
    void finishCounting();

    std::shared_ptr<InGameInfo> m_game;
    std::shared_ptr<GameRuleBase> m_rule;
    GameResultBook::Outcome m_outcome;
    std::vector<std::shared_ptr<ItemIcon2>> m_itemIcons;
    engine::ui::LoadingBar* m_experienceBar = nullptr;

    bool m_hasZeroBucket = false;
    bool m_hasNextBucket = false;
    bool m_counting = false;
    bool m_awaitsLevelUpPopup = false;
    float m_experienceLeft = 0;
    float m_experienceStep = 0; // each frame
};
