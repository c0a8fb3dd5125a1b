#pragma once

#include "game/record/LeagueSeasonDb.h"
#include "game/screens/league/LeagueScreenTraits.h"
#include "game/shell/LayerBase.h"

#include <array>
#include <memory>

class DataDungeon;
class LeagueManager;
struct LeagueCurrentSeasonDb;
struct LeagueOldSeasonDb;
struct LeagueSpecDb;
struct LeagueUserDb;

// What the league screens share: each serves one league kind, fills itself in initUi, opens with "show" and closes
// with "close" at a tap on its cross, its dimmer or its back button.
class LeaguePopup : public LayerBase {
public:
    LeaguePopup(std::string sceneFile, const LeagueScreenTraits& traits)
        : LayerBase(std::move(sceneFile)), m_traits(traits)
    {
    }

    void OnEnter() override;
    bool GetVisibleBackBtn() const override { return false; }
    // Without the animation.
    void closePopup() { HidePopup(this, true); }

    // The pictures and texts of leagues and brackets.
    static std::string leagueIconPath(LeagueType league);
    static std::string rankIconPath(RankType bracket);
    // "(30% ~ 50%)": the bracket's share of the players, from the top of the ranking down.
    static std::string bracketShareText(LeagueKind kind, RankType bracket);
    // A score as stored, in thousands, as the player reads it.
    static std::string scoreText(int thousands);
    // The bracket that a score reaches: the best whose lowest score it is not below. The room's expectation stops at
    // the first bracket missed; a season's result takes the last one reached, whatever lies between.
    static RankType bracketOfScore(const LeagueOldSeasonDb& season, int score, bool stopAtFirstMiss);

protected:
    virtual void initUi() {}
    virtual void onButtonClose() { closeAnimated(); }

    LeagueKind kind() const { return m_traits.kind; }
    std::string leagueName(LeagueType league) const;
    LeagueCurrentSeasonDb& currentSeason() const;
    LeagueSpecDb& spec(LeagueType league) const;
    // The first stage of the league in the current season; null when the season names none that the game has.
    std::shared_ptr<DataDungeon> stageOf(LeagueType league) const;
    LeagueOldSeasonDb& oldSeason(LeagueType league) const;
    LeagueUserDb& entry(LeagueType league) const;
    LeagueManager& manager() const;

    // "text_season" with the current season's number, and "text_time" with what is left of it.
    void showSeason();
    void showSeasonTimeLeft();
    // Binds the close click to these widgets, where the scene file has them, and the faces of "btn_back".
    void bindCloseButtons();
    // Fills the six bracket rows of a list, the best bracket first: their icons, names and shares.
    void bindBracketRows(const char* listName);
    engine::Node* bracketRow(RankType bracket) const;

    const LeagueScreenTraits& m_traits;

private:
    std::array<engine::Node*, kRankTypeCount> m_bracketRows{};
};
