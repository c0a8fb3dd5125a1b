#pragma once

#include "game/screens/league/LeaguePopup.h"

#include <array>
#include <map>

// What each bracket of one league earns at the end of a season: up to three rewards a bracket, a chest, scrolls or
// currency, and experience. A tap on a reward lists what it holds.
class LeagueRewardInfo : public LeaguePopup {
public:
    LeagueRewardInfo(std::string sceneFile, const LeagueScreenTraits& traits)
        : LeaguePopup(std::move(sceneFile), traits)
    {
    }

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

    void onButtonRewardIcon(RankType bracket, int slot);
    void onButtonRewardInfo();

protected:
    void initUi() override;

private:
    static constexpr int kSlotCount = 3;

    struct RankUi {
        std::array<engine::ui::Widget*, kSlotCount> buttons{};
        std::array<ItemIndex, kSlotCount> items{};
        std::array<int, kSlotCount> counts{};
    };

    // The slot that a reward of that kind takes, or -1 for a kind that is not shown.
    int slotOfKind(ItemType kind) const;
    void clearSlots();
    void showReward(RankType bracket, int slot, ItemIndex item, int count, bool isPoints);
    const std::map<RankType, int>& rewardTable(int seasonNo) const;

    LeagueType m_league = LeagueType::None;
    std::map<RankType, RankUi> m_ranks;
};
