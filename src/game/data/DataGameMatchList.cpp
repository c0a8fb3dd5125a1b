/*
 * Groups score ranges by mode and answers which steps a score falls into. Mode and step are not
 * columns but the two table keys, which Install copies into each record.
 */
#include "game/data/DataGameMatchList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataGameMatch)
{
    PROPERTY(minScore);
    PROPERTY(maxScore);
}

void DataGameMatch::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, minScore, maxScore);
}

DEFINE_DATA_LIST(DataGameMatchList)

void DataGameMatchList::Install()
{
    installEach([this](int mode, int step, const auto& range) {
        range->key = step;
        range->mode = static_cast<GameMode>(mode);
        // Adding at the front turns steps visited as 0, 1, 2 into 2, 1, 0, the order that
        // getMatchRange passes on.
        rangesByMode[range->mode].push_front(range);
    });
}

std::deque<int> DataGameMatchList::getMatchRange(GameMode mode, int score)
{
    std::deque<int> steps;
    for (const auto& range : rangesByMode[mode]) {
        engine::verify(range->mode == mode);
        // Ranges may overlap: with 0 to 100 and 80 to 200, a score of 90 gives both steps and 201
        // gives none.
        if (range->minScore <= score && score <= range->maxScore)
            steps.push_back(range->key);
    }
    return steps;
}
