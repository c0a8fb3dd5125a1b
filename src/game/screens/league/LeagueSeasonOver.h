#pragma once

#include "game/data/RewardItemInfo.h"
#include "game/screens/league/LeaguePopup.h"

#include <map>
#include <vector>

namespace engine {
class Timeline;
}

// Where the player takes the rewards of an ended season, league by league, before the league can be entered again.
// Each block shows the league's score and final bracket, which needs the ended season's record from the cloud. The
// popup closes only once every league that was played has been claimed.
class LeagueSeasonOver : public LeaguePopup {
public:
    LeagueSeasonOver(std::string sceneFile, const LeagueScreenTraits& traits)
        : LeaguePopup(std::move(sceneFile), traits)
    {
    }

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnResume() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return false; }

    void onButtonRankInfo(LeagueType league);
    void onButtonRewardInfo(LeagueType league);
    void onButtonGetReward(LeagueType league);

protected:
    void onButtonClose() override;
    void initUi() override;

private:
    // What a claim hands to the reward popup, by a key that orders chest contents after the plain rewards.
    using ShownRewards = std::map<int, RewardItemInfo>;

    struct LeagueOverUi {
        engine::Node* block = nullptr;
        engine::ui::Widget* rewardButton = nullptr;
        engine::Node* rewardLabel = nullptr;
        engine::Rgba labelColour{255, 255, 255, 255};
    };

    void onOldSeasonLoaded();
    void onOldSeasonFailed();
    void showNetworkFailure(int showing);
    void setRewardButton(const LeagueOverUi& ui, bool enabled) const;
    void playCompletion();

    // The season reward grant.
    bool grantsKind(ItemType kind) const;
    void grantEntry(const ExpectedRewardItemInfo& entry, ShownRewards& shown);
    void grantExperience(int amount);
    void grantChest(const DataItem& chest, ShownRewards& shown);
    void grantMasterPoints(const DataItem& points, int amount, ShownRewards& shown);
    bool isSeasonComplete() const;
    void restartEntries();

    int m_seasonNo = 0;
    std::map<LeagueType, RankType> m_brackets;
    std::map<LeagueType, LeagueOverUi> m_leagues;
    bool m_leveledUp = false;
    int m_levelUpGems = 0;
    bool m_allClaimed = false;
    bool m_mayClose = false;
    engine::Timeline* m_shine = nullptr;
    std::vector<engine::Timeline*> m_stars;
};
