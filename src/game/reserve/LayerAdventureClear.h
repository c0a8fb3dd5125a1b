#pragma once

#include "game/reserve/LayerAdventureResult.h"

#include <map>
#include <memory>
#include <vector>

class ItemIcon;
class TextAnimatedDeltaNumber;

// The result of a cleared adventure stage: chapter and stage, difficulty, a counted-up score, the stars earned with a
// sound for each, groups of reward icons, and four buttons: home, stage list, next stage and replay.
class LayerAdventureClear : public LayerAdventureResult {
public:
    LayerAdventureClear() : LayerAdventureResult("game_result/adventure_clear.csb") {}

    void SetupKanvoScene() override;
    bool HandleMessage(const MessagePtr& message) override;

    void playStarPointSound();
    void processAchievement() {}
    void processReward(bool /*unused*/);

    // The icons of each group, by the group's size.
    const std::map<int, std::vector<std::shared_ptr<ItemIcon>>>& getRewardGroups() const { return m_rewardGroups; }
    const std::shared_ptr<TextAnimatedDeltaNumber>& getScoreAnimator() const { return m_score; }
    void setStars(int stars) { m_stars = stars; }

protected:
    std::vector<ButtonSpec> buttonSpecs() const override;
    void onEnterBeforeShow() override { playStarPointSound(); }

private:
    int m_stars = 0;
    std::shared_ptr<TextAnimatedDeltaNumber> m_score;
    std::map<int, std::vector<std::shared_ptr<ItemIcon>>> m_rewardGroups;
    std::vector<engine::Node*> m_starNodes;
};
