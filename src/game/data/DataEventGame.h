#pragma once

#include "game/data/DataBase.h"
#include "game/data/ItemIndex.h"

#include <array>

// The entry pass, the raised reward and the opening chapter of one event game.
class DataEventGame final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataEventGame)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    static constexpr int kDifficultyCount = 3;

    int key = 0;
    ItemIndex trialItem = 0;
    int trialRechargeCount = 0; // the daily refill tops the passes up to this count
    ItemIndex rewardItem = 0;
    std::array<float, kDifficultyCount> rewardRatios{};
    int openChapterLimit = 0;

private:
    int gameTrialItemKey = 0;
    int rewardItemKey = 0;
    float rewardRatio0 = 0;
    float rewardRatio1 = 0;
    float rewardRatio2 = 0;
};
