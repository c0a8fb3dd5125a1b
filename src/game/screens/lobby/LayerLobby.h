#pragma once

#include "game/record/InGameInfo.h"
#include "game/record/LeagueKind.h"
#include "game/screens/lobby/LayerHomePageBase.h"
#include "game/screens/lobby/ModeButton.h"

#include <set>

class ExtraModeTooltip;
class GameModeTooltip;

// The home screen's play page. It shows the chosen chapter with its final boss, lets the player pick a game mode and
// switch the extra modes, starts the game, and is the way into the leagues, PvP, the event games and the daily popups.
class LayerLobby : public LayerHomePageBase {
public:
    explicit LayerLobby(LayerHome* home);

    void SetupKanvoScene() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnEnter() override;
    void OnResume() override;
    void OnPageHide() override;

private:
    // The switches of the chapter modes and the extra modes work alike.
    using GameModeUi = ModeButton;
    using ExtraModeUi = ModeButton;
    // A chapter button of the infinite group.
    struct InfinityChapterUi {
        engine::ui::Widget* button = nullptr;
        engine::Node* selected = nullptr;
        engine::Node* notSelected = nullptr;
    };

    // --- Set-up
    engine::ui::Widget* bindButton(engine::Node* parent, const std::string& buttonName, const std::string& clickName,
                                   const engine::Value& value = {});
    void bindEntries();
    void startEventStars();
    void bindBoss();
    void buildExtraModeRows();
    void buildGameModeRows();
    void buildInfiniteChapterRows();

    // --- Modes and chapters
    void setGameModeEnabled(GameMode mode);
    void setExtraGameModeEnabled(ExtraGameMode mode, bool on);
    void changeChapter(int chapter);
    void setChapter();
    void showFinalBoss();
    void onButtonGameMode(GameMode mode);
    void onButtonExtraGameMode(ExtraGameMode mode);
    void onButtonInfiniteChapter(int chapter);
    void onButtonChapterList();
    void showInfiniteChapterSelected(int chapter, bool selected);

    // --- Tooltips
    void onButtonTouchEvent(engine::ui::Widget* sender, engine::ui::TouchPhase phase, engine::Node* feedback);
    void updateGameModeTooltipText(GameMode mode);
    void updateExtraModeTooltipText(ExtraGameMode mode);
    void holdGameModeTooltip(GameMode mode);
    void holdExtraModeTooltip(ExtraGameMode mode);

    // --- Into a game
    void onButtonPlay();
    // False, after telling the player why, when no game can be started.
    bool payForGame();
    void shatterBoss();
    void startGame();
    void onButtonLeague(LeagueKind kind);
    void onButtonLeagueRank() { onButtonLeague(LeagueKind::Rank); }
    void onButtonLeagueInfinite() { onButtonLeague(LeagueKind::Infinite); }
    void checkLeagueSeason(LeagueKind kind);
    void checkLeagueRankSeason() { checkLeagueSeason(LeagueKind::Rank); }
    void checkLeagueInfiniteSeason() { checkLeagueSeason(LeagueKind::Infinite); }
    // Whether the player had asked for that league.
    bool endLeagueRequest(LeagueKind kind);
    void onButtonLeaguePvp();
    void onButtonMasterTower();
    static bool isMasterTowerLocked();

    // --- Messages, marks and popups
    bool handleLeagueMessage(std::string_view name);
    bool handleTutorialMessage(const MessagePtr& message);
    void onButtonRanking();
    void setNewMark(std::string_view buttonName, bool shown);
    void updatePerSeconds(float dt);
    void updateNewMarkOnMissionButton();
    void updateNewMarkOnMailboxButton();
    void updateNewMarkOnNoticeButton();
    void updateNewMarkOnAttendanceButton();
    void updateNewMarkOnDailyQuestButton();
    void updateNewMarkOnBattlePassButton();
    void updateBattlePassUi();

    std::shared_ptr<InGameInfo> m_game;
    GameMode m_selectedMode = GameMode::Normal;
    int m_selectedChapter = 1;
    std::map<GameMode, GameModeUi> m_gameModeRows;
    std::map<ExtraGameMode, ExtraModeUi> m_extraModeRows;
    std::map<int, InfinityChapterUi> m_infiniteChapterRows;
    std::shared_ptr<GameModeTooltip> m_gameModeTooltip;
    std::shared_ptr<ExtraModeTooltip> m_extraModeTooltip;
    float m_tooltipTime = 0;               // until both tooltips are hidden; no countdown runs at 0
    std::set<LeagueKind> m_leagueRequests; // the leagues whose button waits for the current season
    engine::ui::ImageView* m_boss = nullptr;
    engine::ui::ImageView* m_bossGlow = nullptr;
};
