#pragma once

#include "game/data/DataGameMatch.h"
#include "game/data/DataListForms.h"

#include <deque>
#include <map>

// The match-range table, by game mode and step.
class DataGameMatchList final : public SteppedDataList<DataGameMatch> {
    DECLARE_CLASS_WITH_PROPERTIES(DataGameMatchList)

    void Install();

    // The steps of all ranges of the mode that contain the score, largest step first.
    std::deque<int> getMatchRange(GameMode mode, int score);

private:
    std::map<GameMode, std::deque<std::shared_ptr<DataGameMatch>>> rangesByMode;
};
