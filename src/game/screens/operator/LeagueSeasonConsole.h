#pragma once

#include "game/screens/operator/LeagueSeasonTexts.h"
#include "game/screens/operator/OperatorForm.h"

#include <deque>
#include <map>

// The console of one league kind's seasons. An operator loads the current season, edits its due date, minimum app
// version and the spec of each league, pauses, resumes and ends it, has the brackets computed from the score counters,
// and prepares and starts the next season. Most commands need a load directly before them, and a command that changes
// the season writes and waits; the held season changes only by the next load.
//
// The season's cycle: load (running); end; load; calculate_all_season (results written, state 3, scores erased);
// load; edit; prepare_new_season; start_new_season.
class LeagueSeasonConsole : public OperatorForm {
public:
    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& message) override;

protected:
    explicit LeagueSeasonConsole(const LeagueToolTraits& traits) : OperatorForm(traits.consoleScene), m_traits(traits)
    {
    }

private:
    enum EditBoxType : int { DueDate = 0, MinAppVer = 1, FirstLeagueBox = 2 };
    using Command = void (LeagueSeasonConsole::*)();
    // A write of the closing of a season; false when it queued nothing.
    using ClosingStep = bool (LeagueSeasonConsole::*)();

    static int boxOf(LeagueType league) { return FirstLeagueBox + toInt(league); }

    void bindCommand(std::string_view name, BtnCmd command, Command method);
    void onBoxChecked(int type, const EditBoxUiComponent& component) override;

    // Refuses every command while an answer is awaited.
    bool refuseWhileWaiting();
    bool requireValidBoxes(const char* refusal);
    LeagueCurrentSeasonDb& heldSeason() const;
    // Writes what differs from the held season, and waits.
    bool writeSeason(LeagueCurrentSeasonDb& record);
    bool applyLeagueTexts(LeagueCurrentSeasonDb& record);
    void writeStateChange(LeagueSeasonState needed, LeagueSeasonState alsoAccepted, LeagueSeasonState newState,
                          const char* refusal);

    void onButtonLoadCurSeason();
    void onButtonUpdateEditedInfo();
    void onButtonCalculateOnlyRank();
    void onButtonCalculateAllSeason();
    void onButtonEndSeason();
    void onButtonPauseSeason();
    void onButtonResumeSeason();
    void onButtonPrepareNewSeason();
    void onButtonStartNewSeason();
    void sendAllScoreQuery(BtnCmd calculation, bool allowed);

    void onCurrentSeasonLoaded();
    void onAllScoresLoaded();
    void onQueryFailed(const char* status);
    void onWriteAnswered(bool succeeded);
    void runNextClosingStep();
    bool writeOldSeason();
    bool writeReadyToReward();
    bool eraseSeasonScores();

    void updateTextsFromCurrentSeasonDb();
    void updateTextsFromOldSeasonDb();
    void showSeasonNo(int seasonNo);
    void showSeasonState(int state);

    const LeagueToolTraits& m_traits;
    BtnCmd m_btnCmd = BtnCmd::NONE;
    int m_seasonNo = 0;
    int m_seasonState = 0;
    int m_seasonEndTime = 0;
    int m_minAppVer = 0;
    std::map<LeagueType, std::string> m_leagueTexts;
    int m_remainingMessageFromFirebase = 0;

    // The command whose all-score query is awaited, which its answer carries out whatever was pressed meanwhile.
    BtnCmd m_calculation = BtnCmd::NONE;
    // The writes of calculate_all_season still to come. Each waits for the one before it to be stored, so that a
    // season's scores are never erased before its results are safe.
    std::deque<ClosingStep> m_closingSteps;
    int m_writesAwaited = 0;
};
