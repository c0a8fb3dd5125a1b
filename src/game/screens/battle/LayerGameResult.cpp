/*
 * Shows the result of a finished game and counts the earned experience into the level bar. SetData
 * books the game and fills in the texts, OnEnter starts the opening animation, and its end lets
 * autoUpdate call countExperience once a frame. A level-up pauses the count until the screen
 * resumes, and finishCounting saves the result and lifts the touch blocker. The share of beaten
 * players comes separately, once both ranking messages have arrived.
 */
#include "game/screens/battle/LayerGameResult.h"

#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/DebugLog.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataItem.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/ItemIcon2.h"
#include "game/widgets/TitleLines.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerGameResult);

namespace {

// The bar's full length takes this many frames at each level, so a higher level adds more
// experience per frame.
constexpr float kFramesToFillBar = 120;
constexpr float kNewRecordDelay = 0.5f;
constexpr const char* kPercentageParts[] = {"YOU_WIN_PREFIX", "text_percent", "YOU_WIN_SUFFIX"};

// 0 at the highest level.
float experienceToNextLevel()
{
    return static_cast<float>(UserInfoManager::getCharacterManager()->getCharacterDetail()->targetExp);
}

bool isChapterRanking(RankingType type)
{
    using enum RankingType;
    // The range depends on the order of the enum. Chapters 9 to 13 are compared one by one because
    // the range ends at Chapter8.
    return (type >= NormalProgress && type <= Chapter8) || type == Chapter9 || type == Chapter10 || type == Chapter11 ||
           type == Chapter12 || type == Chapter13;
}

} // namespace

LayerGameResult::LayerGameResult()
    : LayerBase("in_game/game_result.csb", {.inGameOrigin = isInGameScene(), .keys = true}),
      m_game(UserInfoManager::getInGameInfo())
{
    // Behind this panel there is nothing left to go back to: the scene must not hide it.
    setBackKeyEnabled(false);
}

void LayerGameResult::SetupKanvoScene()
{
    onClick("auto_back", [this] { onButtonClose(); });
    m_experienceBar = find<engine::ui::LoadingBar>("exp_gage");
    const engine::Node* pvpScore = find("node_score_pvp");
    RegisterTwoNodesForArrangement("pvp_score", requireChild(pvpScore, "score_icon"),
                                   requireChild(pvpScore, "text_score"), true);

    const engine::Node* items = find("node_items");
    // The layout decides how many slots there are: the loop ends at the first number without a
    // node, so the names must run from 0 without a gap. All slots start hidden, and showBooty
    // reveals those it fills.
    for (int i = 0; engine::Node* node = items->findChild(formatText("csb_item_%d", i)); ++i) {
        m_itemIcons.push_back(ItemIcon2::create(node));
        node->setVisible(false);
    }

    // The event label stays only while the server lists this event.
    if (!userStore().getServerDb()->eventNames.contains("xp_gold_x2"))
        find("node_event")->removeFromParent();
    SetAnimationEndCallFunc("show");
}

void LayerGameResult::SetupKanvoSceneAfterAutoLabel()
{
    placeTitleLines(this, "BOOTY");
}

void LayerGameResult::SetData(const ScreenData*)
{
    m_rule = CEnv::getInstance()->getGameRule();
    // The rule comes from CEnv, not from the argument. Its state must be final, because the
    // booking below treats the game as over.
    if (!m_rule || !isFinal(m_rule->getDungeonState())) {
        engine::stopApplication("the result is shown before the game has ended");
        return;
    }

    // The amount still to be counted in; countExperience takes it down to 0.
    m_experienceLeft = static_cast<float>(m_rule->getUserAccountExp());
    m_hasZeroBucket = m_hasNextBucket = m_awaitsLevelUpPopup = false;
    // Must come before the show methods, since showScore and showPvpRating read the outcome.
    m_outcome = GameResultBook(*m_rule).book();

    showHeading();
    showLevel();
    showExperience();
    showScore();
    showBooty();
    // Adds to the totals already in the battle log, so it should run once per game; a second run
    // would count every phase twice.
    setBattleLogData();
}

void LayerGameResult::showHeading()
{
    // The state is known to be final here, so whatever is not CLEAR is shown as game over.
    const bool cleared = m_rule->getDungeonState() == DungeonState::CLEAR;
    setShown("big_title_bg", cleared);
    setShown("victory_text", cleared);
    setShown("game_over", !cleared);

    const DataDungeon& chapter = *m_rule->getDataDungeonMain();
    setText("text_chapter_title",
            m_game->eventRule == GameRule::None
                ? chapter._title
                : formatText("%s (%s)", uiText(formatText("EVENT_GAME_TITLE_%d", m_game->eventRule)), chapter._title));

    // phaseIndex counts from 0, so index 9 is shown as wave 10. The infinite mode has no last wave
    // and shows no total.
    const int wave = m_rule->phaseIndex + 1;
    setText("text_stage_info", m_game->gameMode == GameMode::LeagueInfinite
                                   ? uiText("INFINITE_WAVE_PROGRESS", wave)
                                   : uiText("WAVE_PROGRESS", wave, chapter._phaseCount));
}

void LayerGameResult::showScore()
{
    const bool isPvp = m_game->gameMode == GameMode::Pvp;
    setShown("node_score", !isPvp && !m_rule->quitRequested);
    setShown("node_quit", !isPvp && m_rule->quitRequested);
    setShown("node_ranking", !isPvp);
    setShown("node_score_pvp", isPvp);
    setShown("node_ranking_pvp", isPvp);
    // The sentence stays hidden until refreshMyPercentage has a number for it.
    setPercentageShown(false);

    setShown("text_custom_desc", isLeagueMode(m_game->gameMode));
    if (isLeagueMode(m_game->gameMode)) {
        setText("text_custom_desc", m_game->gameMode == GameMode::LeagueRank
                                        ? uiText("LEAGUE_RANK_SCORE_RESULT_DESC")
                                        : uiText("LEAGUE_INFINITE_SCORE_RESULT_DESC"));
    }

    if (isPvp)
        showPvpRating();
    else
        setChildText(find("node_score"), "text_score", withCommas(m_rule->score));

    if (m_outcome.isNewRecord) {
        CallFuncAfterDelay(
            [this] {
                setShown("fx_new_record", true);
                GetActionTimelineByName("fx_new_record")->play("play");
                playSound("new_record.mp3");
            },
            kNewRecordDelay);
    }
}

void LayerGameResult::showPvpRating()
{
    const int change = m_outcome.pvpRatingChange;
    // A rating that stopped at 0 did not change, and a plus in green would read as a gain after a defeat.
    const char* format = change > 0    ? "%s &&00:@LIGHT_GREEN:(+%d)&&"
                         : change == 0 ? "%s &&00:@GRAY:(\u00b10)&&"
                                       : "%s &&00:@LIGHT_RED:(%d)&&";
    UiTextMultiColor(requireChild<engine::ui::Text>(find("node_score_pvp"), "text_score"))
        .SetString(formatText(format, withCommas(m_outcome.pvpRating), change));
    ArrangeTwoNodesToCenter("pvp_score");
}

void LayerGameResult::showBooty()
{
    size_t count = 0;
    const auto show = [&](ItemIndex item, int amount, ItemRank rank) {
        if (count < m_itemIcons.size()) {
            m_itemIcons[count]->setData(item, amount, 0, rank);
            m_itemIcons[count]->getNode()->setVisible(true);
        }
        // Counts on after the slots run out, so that the checks below can tell how much did not
        // fit.
        ++count;
    };

    for (const auto& [item, amount] : m_rule->getStackableBooties())
        show(item, amount, ItemRank::Normal);
    for (const auto& equipment : m_rule->getEquipmentBooties())
        show(equipment->dataIndex, 0, ItemRank::Normal);
    // Checked before the master booty is added: the ordinary booty has to fit into the slots.
    engine::verify(count <= m_itemIcons.size());

    const auto& masterBooty = m_rule->getMasterEquipmentBooties();
    // Comes last, so when slots run short it is the master booty that is left out. That is only
    // logged, with the number of all master drops rather than of those left out.
    for (const auto& drop : masterBooty)
        show(drop.item->dataIndex, 0, drop.rank);
    if (count > m_itemIcons.size() && !masterBooty.empty())
        debugLog(DebugLogType::Warning, SubDebugLogType::IN_GAME, "master booty : %d", int(masterBooty.size()));
}

void LayerGameResult::setBattleLogData()
{
    GameRuleBase::BattleLog& log = *m_rule->battleLog;
    for (const GameRuleBase::PhaseLog& phase : m_rule->phaseLogs) {
        log.hitCount += phase.hitCount;
        log.bossHitCount += phase.bossHitCount;
        log.chaserHitCount += phase.chaserHitCount;
        log.plasmaObjectiveCount += phase.plasmaObjective;
        log.towerBreakObjectiveCount += phase.towerBreakObjective;
    }
    // Assigned, not added, because the rule already holds the total.
    log.extraModeScoreBonus = m_rule->extraModeScoreBonus;
}

void LayerGameResult::OnEnter()
{
    if (m_game->gameMode == GameMode::Pvp)
        UserInfoManager::getPhotonManager()->leaveRoomForGameOver();
    // The blocker stays up until the experience is counted in.
    SetTouchBlockerVisible(true, "show");
    // OnAniEnded follows this animation and starts the count, so the bar does not move before the
    // screen has appeared.
    Play("show");
}

void LayerGameResult::OnAniEnded(const std::string&)
{
    Play("loop", true);
    m_counting = true;
}

void LayerGameResult::onButtonClose()
{
    // Done in every game mode before the scene changes, not just after PvP.
    UserInfoManager::getPhotonManager()->setManagerEnabled(false);
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
}

void LayerGameResult::onKeyReleased(engine::Key key)
{
    if (takeBackKey(key) && !OnBtnClick(nullptr, "auto_back", {}))
        onButtonClose();
}

bool LayerGameResult::HandleMessage(const MessagePtr& message)
{
    const bool isZeroBucket = isMessage(message, "loaded_zero_bucket_ranking");
    if (!isZeroBucket && !isMessage(message, "loaded_next_bucket_ranking"))
        return false;
    // A message for another kind of ranking sets no flag, but is still reported as handled.
    if (isChapterRanking(messageArgument(message, 0).GetEnum<RankingType>()))
        (isZeroBucket ? m_hasZeroBucket : m_hasNextBucket) = true;
    return true;
}

void LayerGameResult::autoUpdate(float)
{
    // The two messages may come in either order. Clearing both flags makes the refresh run once
    // for each pair instead of every frame.
    if (m_hasZeroBucket && m_hasNextBucket) {
        m_hasZeroBucket = m_hasNextBucket = false;
        refreshMyPercentage();
    }
    // While the level-up popup is open the count stands still; OnResume clears the flag and it
    // goes on where it stopped.
    if (m_counting && !m_awaitsLevelUpPopup)
        countExperience();
}

void LayerGameResult::refreshMyPercentage()
{
    if (!isChapterMode(m_game->gameMode))
        return;
    const auto ranking = UserInfoManager::getRankingManager()->getRankingInfo(m_rule->rankingType);
    if (!ranking)
        return;

    // Without a share there is nothing to say, and the sentence stays hidden as showScore left it.
    const std::optional<int> share = ranking->shareBeatenBy(userStore().ranking[m_rule->rankingType].score);
    if (!share)
        return;
    // The number is set before the arranging, which measures the width of the text.
    setText("text_percent", formatText("%d%%", *share));
    setPercentageShown(true);
    arrangeMyScorePercentUi();
}

void LayerGameResult::setPercentageShown(bool shown)
{
    for (const char* name : kPercentageParts)
        setShown(name, shown);
}

// Three texts make one sentence, which is centred as a whole.
void LayerGameResult::arrangeMyScorePercentUi()
{
    constexpr float kGap = 3;

    // Starts at minus one gap because three texts have only two gaps between them. Widths of 50,
    // 30 and 40 make 126, and in a parent 326 wide the prefix goes to x = 100.
    float width = -kGap;
    for (const char* name : kPercentageParts)
        width += find(name)->getBoundingBox().size.width + kGap;

    engine::Node* percent = find("text_percent");
    engine::Node* prefix = find("YOU_WIN_PREFIX");
    prefix->setPositionX((prefix->getParent()->getSize().width - width) / 2);
    UiUtil::arrangeWidgets(prefix, percent, kGap);
    UiUtil::arrangeWidgets(percent, find("YOU_WIN_SUFFIX"), kGap);
}

void LayerGameResult::showLevel()
{
    setText("text_level", formatText("Lv.%d", userStore().character.level));
    // Worked out anew for each level: 600 experience to the next level makes 5 a frame. At the
    // highest level it is 0, which countExperience takes as the sign to add everything at once.
    m_experienceStep = experienceToNextLevel() / kFramesToFillBar;
}

void LayerGameResult::showExperience()
{
    const float required = experienceToNextLevel();
    // The bar is full at the highest level, where there is nothing to divide by.
    m_experienceBar->setPercent(required > 0 ? userStore().character.exp / required * 100 : 100);
}

void LayerGameResult::countExperience()
{
    // Tested before adding, so the count finishes one frame after the last step, and a game
    // without experience finishes on the first frame.
    if (m_experienceLeft <= 0) {
        finishCounting();
        return;
    }

    // At the highest level there is no bar to fill, and the rest is added at once.
    m_experienceStep = m_experienceStep > 0 ? std::min(m_experienceStep, m_experienceLeft) : m_experienceLeft;
    m_experienceLeft -= m_experienceStep;
    userStore().character.exp += m_experienceStep;
    // Only queued on each frame. The flush comes with a level-up or at the end of the count.
    userStore().stackDataToFlush("character", "exp");
    showExperience();

    // Asked after every step, so the new level is rewarded before more experience is added.
    if (UserInfoManager::getCharacterManager()->checkLevelUp())
        rewardLevelUp();
}

void LayerGameResult::rewardLevelUp()
{
    const int level = userStore().character.level;
    const int gems = ResourceManager::GetConstantInt("GEM_REWARD_BY_LEVEL_UP");
    UserManagerHelper::saveStackableItemData(ItemId::Gem, gems);
    UserInfoManager::getQuestManager()->updateByConstValue(QuestCompleteType::PlayerLevel, level);
    // Flushes the queued entries before the popup opens, not only when the count ends.
    userStore().flushStackedDbEntry();

    // Set before the popup is shown, because OnResume clears it when this screen is back in front;
    // from here on autoUpdate holds the count.
    m_awaitsLevelUpPopup = true;
    LayerManager::Show("LayerLevelUp", {{"level", level}, {"reward_amount", gems}});
    // Also renews the step, since the new level needs a different amount of experience.
    showLevel();
}

void LayerGameResult::finishCounting()
{
    // Stops autoUpdate from calling countExperience again, so the saving and the popup below
    // happen once.
    m_counting = false;
    // Takes away the blocker that OnEnter put up under the same name, so the player can now tap to
    // leave.
    SetTouchBlockerVisible(false, "show");
    showExperience();
    setShown("RESULT_TAP_TO_CONTINUE", true);
    userStore().stackDataToFlush("character", "exp");
    userStore().flushStackedDbEntry();
    // Comes after the flush, so the experience is handed over for saving before another popup
    // covers the screen.
    if (m_outcome.asksForReview)
        LayerManager::Show("LayerReviewAskPopup");
}
