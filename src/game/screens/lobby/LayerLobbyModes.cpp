/*
 * Applies the player's choice of mode, chapter and extra modes, and runs the tooltips of the mode
 * buttons. A mode or chapter change ends in setChapter, which takes its input from m_selectedMode
 * and m_selectedChapter, so both must be set before the call; it copies them with their stage data
 * into m_game and redraws the lobby. The tooltips share one timer, m_tooltipTime: a press sets it
 * very high, a release sets it low, and autoUpdate counts it down and hides them.
 */
#include "game/screens/lobby/LayerLobby.h"

#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHome.h"
#include "game/widgets/ExtraModeTooltip.h"
#include "game/widgets/GameModeTooltip.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/ui/ImageView.h"

namespace {

constexpr float kPressedScale = 0.9f;
// Far longer than any press. At this size neighbouring floats are 1 apart, so taking off a frame
// of 0.016 rounds back to the same number and the time does not go down at all.
constexpr float kTooltipHeld = 9999999;
constexpr float kTooltipLingerSeconds = 2;

} // namespace

void LayerLobby::setGameModeEnabled(GameMode mode)
{
    for (const auto& [rowMode, row] : m_gameModeRows)
        row.show(rowMode == mode);

    m_selectedMode = mode;
    // Each mode remembers its own chapter. It has to be loaded before setChapter, or the new mode
    // would be shown with the old mode's chapter.
    m_selectedChapter = userStore().dungeon[mode].selected_chapter;
    setChapter();
    setImage("game_mode_bg", UiUtil::getGameModeBgPath(mode));
    setImage("game_mode_name", UiUtil::getGameModeNamePath(mode));
    if (engine::verify(isChapterMode(mode))) {
        setShown("node_normal", true);
        setShown("node_infinite", false);
    }
}

void LayerLobby::setExtraGameModeEnabled(ExtraGameMode mode, bool on)
{
    m_game->extraModeEnabled[mode] = on;
    m_extraModeRows.at(mode).show(on);
}

void LayerLobby::changeChapter(int chapter)
{
    m_selectedChapter = chapter;
    // Stored under the current mode, so that setGameModeEnabled comes back to this chapter after a
    // visit to another mode.
    userStore().dungeon[m_selectedMode].selected_chapter = chapter;
    setChapter();
}

void LayerLobby::setChapter()
{
    const DungeonDb& progress = userStore().dungeon[m_selectedMode];
    // max_chapter is the last chapter cleared, so the one after it is the furthest that can be
    // chosen. With max_chapter 4, chapters 1 to 4 read as cleared, 5 shows the best phase so far,
    // and a request for 7 is reported and brought down to 5.
    const int nextChapter = progress.max_chapter + 1;
    if (!engine::verify(m_selectedChapter <= nextChapter))
        m_selectedChapter = nextChapter;

    const DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    // The game info is filled before the stage data is checked. If a stage is missing, m_game
    // already holds the new mode and chapter, and only the drawing is skipped.
    m_game->eventRule = GameRule::None;
    m_game->gameMode = m_selectedMode;
    m_game->chapter = m_selectedChapter;
    m_game->stageData = stages.GetDataDungeon(m_selectedMode, m_selectedChapter, 1);
    m_game->mainStageData = stages.GetDataDungeonMain(m_selectedMode, m_selectedChapter);
    engine::KeyValueStore::instance().setInt("last_played_chapter", m_selectedChapter);
    if (!engine::verify(m_game->stageData && m_game->mainStageData))
        return;

    m_home->getBgImage()->setPicture(m_game->stageData->_mapBgPath);
    // The background above suits any mode with a stage; the boss and the texts below exist for
    // chapter modes only.
    if (!engine::verify(isChapterMode(m_selectedMode)))
        return;

    showFinalBoss();
    setText("text_chapter", uiText("LOBBY_CHAPTER", m_selectedChapter));
    setChildText(find("node_normal"), "text_title", m_game->stageData->_title);
    setChildText(find("node_normal"), "text_desc",
                 m_selectedChapter < nextChapter
                     ? uiText("CHAPTER_CLEARED")
                     : uiText("TOP_STAGE", progress.max_phase, m_game->mainStageData->_phaseCount));
}

// Reads mainStageData without a check, so it may be called only after setChapter has found it.
void LayerLobby::showFinalBoss()
{
    const auto boss = ResourceManager::getInstance()->m_enemyList->getData(m_game->mainStageData->getFinalBossKey());
    if (!engine::verify(boss != nullptr))
        return;

    const std::string portrait = UiUtil::getBossPortraitPath(boss->resIndex);
    m_boss->setPicture(portrait);
    m_bossGlow->setVisible(boss->reinforced);
    m_bossGlow->setPicture(portrait);
    // The size is read after the new portrait is set, so the glow is centred on the picture now
    // shown.
    m_bossGlow->setPosition({m_boss->getSize().width / 2, m_boss->getSize().height / 2});
}

void LayerLobby::onButtonGameMode(GameMode mode)
{
    const auto row = m_gameModeRows.find(mode);
    if (row == m_gameModeRows.end())
        return;

    // A tap on the mode already chosen only makes the sound and does not rebuild the lobby.
    if (mode == m_game->gameMode) {
        playButtonSound();
    } else if (userStore().dungeon[GameMode::Normal].max_chapter >= row->second.limit) {
        playButtonSound();
        setGameModeEnabled(mode);
    } else {
        playSound("button_warning.mp3");
    }
}

void LayerLobby::onButtonExtraGameMode(ExtraGameMode mode)
{
    const bool on = m_game->extraModeEnabled[mode];
    // The level matters only for switching on; an extra mode that is on can be switched off at any
    // level. With a limit of 10, level 9 gets the warning and level 10 is enough.
    if (!on && userStore().character.level < m_extraModeRows.at(mode).limit) {
        playSound("button_warning.mp3");
        return;
    }
    playButtonSound();
    setExtraGameModeEnabled(mode, !on);
}

void LayerLobby::onButtonChapterList()
{
    playButtonSound();
    LayerManager::Show("LayerChapterList", {{"chapter", m_selectedChapter}});
}

void LayerLobby::onButtonInfiniteChapter(int chapter)
{
    playButtonSound();
    // The old mark must be cleared first, because changeChapter overwrites the stored chapter by
    // which its row is found.
    showInfiniteChapterSelected(userStore().dungeon[m_selectedMode].selected_chapter, false);
    changeChapter(chapter);
}

void LayerLobby::showInfiniteChapterSelected(int chapter, bool selected)
{
    if (const auto row = m_infiniteChapterRows.find(chapter); row != m_infiniteChapterRows.end()) {
        row->second.selected->setVisible(selected);
        row->second.notSelected->setVisible(!selected);
    }
}

void LayerLobby::onButtonTouchEvent(engine::ui::Widget* sender, engine::ui::TouchPhase phase, engine::Node* feedback)
{
    // Movement changes nothing. Of the phases left, Began is a press and the rest count as a
    // release, so a cancelled touch also restores the button.
    if (phase == engine::ui::TouchPhase::Moved)
        return;

    const bool pressed = phase == engine::ui::TouchPhase::Began;
    feedback->setScale(pressed ? kPressedScale : 1.0f);
    // The feedback node may be a plain node, for which the cast gives null; it is then scaled but
    // not highlighted.
    if (auto* face = dynamic_cast<engine::ui::Widget*>(feedback))
        face->setHighlighted(pressed);

    // Generic, because the two row maps have different key types. A sender found in neither map
    // gets the press effect without a tooltip.
    const auto followTouch = [&](const auto& rows, auto holdTooltip) {
        for (const auto& [mode, row] : rows) {
            if (row.button == sender && pressed)
                (this->*holdTooltip)(mode);
            else if (row.button == sender)
                m_tooltipTime = kTooltipLingerSeconds;
        }
    };
    followTouch(m_gameModeRows, &LayerLobby::holdGameModeTooltip);
    followTouch(m_extraModeRows, &LayerLobby::holdExtraModeTooltip);
}

void LayerLobby::holdGameModeTooltip(GameMode mode)
{
    // The tutorial passes in a mode taken from its message, so a mode without a row must be turned
    // away before the text update, whose at() would throw.
    const auto row = m_gameModeRows.find(mode);
    if (row == m_gameModeRows.end())
        return;
    updateGameModeTooltipText(mode);
    // Hiding the other tooltip first keeps the two from being open together, which the shared
    // timer relies on.
    m_extraModeTooltip->hideTooltip();
    m_gameModeTooltip->getNode()->setPosition(row->second.button->getPosition());
    m_gameModeTooltip->showTooltip();
    m_tooltipTime = kTooltipHeld;
}

void LayerLobby::holdExtraModeTooltip(ExtraGameMode mode)
{
    updateExtraModeTooltipText(mode);
    m_gameModeTooltip->hideTooltip();
    m_extraModeTooltip->getNode()->setPosition(m_extraModeRows.at(mode).button->getPosition());
    m_extraModeTooltip->showTooltip();
    m_tooltipTime = kTooltipHeld;
}

void LayerLobby::updateGameModeTooltipText(GameMode mode)
{
    const int limit = m_gameModeRows.at(mode).limit;
    // The exact opposite of the test in onButtonGameMode. Change both together, or the tooltip
    // will describe a mode that the button refuses.
    const bool locked = userStore().dungeon[GameMode::Normal].max_chapter < limit;
    m_gameModeTooltip->setTooltipText(mode, uiText(formatText("GAME_MODE_NAME_%d", mode)),
                                      locked ? uiText("GAME_MODE_UNLOCK_CHAPTER", limit)
                                             : uiText(formatText("GAME_MODE_DESC_%d", mode)));
}

void LayerLobby::updateExtraModeTooltipText(ExtraGameMode mode)
{
    const int limit = m_extraModeRows.at(mode).limit;
    // setChapter can leave stageData null; the general description is used then.
    const bool isNormalRule = m_game->stageData && m_game->stageData->_gameRule == GameRule::Normal;
    const char* descriptionKey = isNormalRule ? "EXTRA_MODE_DESC_VEXLO_%d" : "EXTRA_MODE_DESC_%d";
    m_extraModeTooltip->setTooltipText(uiText(formatText("EXTRA_MODE_NAME_%d", mode)),
                                       userStore().character.level < limit ? uiText("EXTRA_MODE_UNLOCK_LEVEL", limit)
                                                                           : uiText(formatText(descriptionKey, mode)));
}

void LayerLobby::autoUpdate(float dt)
{
    // Zero or less means the time has already run out, so the tooltips are hidden once and not on
    // each frame after.
    if (m_tooltipTime <= 0)
        return;
    m_tooltipTime -= dt;
    if (m_tooltipTime <= 0) {
        m_gameModeTooltip->hideTooltip();
        m_extraModeTooltip->hideTooltip();
    }
}
