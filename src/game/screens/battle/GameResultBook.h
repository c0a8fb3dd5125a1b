#pragma once

class GameRuleBase;
class QuestManager;
struct InGameInfo;
enum class LeagueKind : int;

// Books a finished game into the player's record: quests, chapter progress, the league score and the rankings. The
// booty is saved by the rule, and the experience by the result panel as it counts it in.
class GameResultBook {
public:
    // What the result panel has to show of it.
    struct Outcome {
        bool isNewRecord = false;
        bool asksForReview = false;
        int pvpRating = 0;
        int pvpRatingChange = 0; // as the rating took it, after stopping at 0
    };

    explicit GameResultBook(GameRuleBase& rule);

    // Once for each game. The rule's score ends up with its bonus, and rounded in a league.
    Outcome book();

    // What a place, counted from 1, in a room of two to four does to the rating.
    static int getPvpRatingChange(int playerCount, int place);

private:
    void bookDailyQuestsOfMode();
    void bookGameQuests();
    void bookChapterProgress();
    void bookFirstClear();
    void bookPhaseQuest();
    void addExtraModeBonus();
    void bookLeagueScore(LeagueKind kind);
    void bookPvpRating();
    void bookBestScore();
    void askForRankingCounts();

    GameRuleBase& m_rule;
    const InGameInfo& m_game;
    QuestManager& m_quests;
    bool m_cleared;
    int m_chapter;
    int m_phasesReached;
    Outcome m_outcome;
};
