#pragma once

#include "game/screens/operator/LeagueSeasonTexts.h"
#include "game/screens/operator/OperatorForm.h"

#include <map>

// Puts test scores into one league kind's score counters, so that ranks and brackets can be tried with data. Per
// league a score either counts as one more player's or moves the operator's own recorded score to it; the operator's
// record itself keeps its score.
class LeagueScoreTool : public OperatorForm {
public:
    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

protected:
    explicit LeagueScoreTool(const LeagueToolTraits& traits) : OperatorForm(traits.testScene), m_traits(traits) {}

private:
    void onBoxChecked(int type, const EditBoxUiComponent& component) override;
    BoxVerdict checkScore(LeagueType league, std::string text) const;
    // The score of the league's box, unless the command is refused.
    bool readScore(LeagueType league);

    void onButtonAddNewScore(LeagueType league);
    void onButtonUpdateScore(LeagueType league);

    const LeagueToolTraits& m_traits;
    int m_seasonNo = 0;
    int m_seasonState = 0;
    std::map<LeagueType, int> m_scores;
};
