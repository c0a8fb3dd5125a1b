/*
 * Shows how a finished season ended for the player in each league and offers the rewards. SetData
 * clears the state of an earlier showing and draws the player's own scores, with the reward
 * buttons off. OnEnter then asks the cloud for the season's record, and its answer fills in the
 * brackets and turns on the buttons of unclaimed rewards. The popup can be closed only when all
 * rewards are claimed and the closing animation has run, which m_allClaimed and m_mayClose keep
 * track of. OnResume shows a level-up first and the completion on a later return.
 */
#include "game/screens/league/LeagueSeasonOver.h"

#include "game/core/CEnv.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/league/LayerLeagueInfiniteSeasonOver.h"
#include "game/screens/league/LayerLeagueRankSeasonOver.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerLeagueRankSeasonOver);
REGISTER_SCREEN(LayerLeagueInfiniteSeasonOver);

namespace {

constexpr int kNetworkFailureShowings = 3;
constexpr float kSecondsBetweenFailures = 1.0f;
constexpr double kLatestStarStart = 0.5;
const engine::Rgba kDisabledLabel{255, 255, 255, 255};

} // namespace

void LeagueSeasonOver::SetupKanvoScene()
{
    bindCloseButtons();
    const engine::Node* frame = find("bg");
    auto* list = requireChild<engine::ui::ListView>(frame, "listview");
    if (!list)
        return;
    list->setScrollBarWidth(0);

    for (int number = 0; number < kLeagueCount; ++number) {
        const auto league = static_cast<LeagueType>(number);
        // List item n belongs to the league with number n, so the items in the scene must keep the
        // order of LeagueType.
        engine::Node* block = list->getItem(number);
        if (!engine::verify(block))
            continue;
        LeagueOverUi& ui = m_leagues[league];
        ui.block = block;
        setChildImage(block, "league_icon", leagueIconPath(league));
        setChildText(block, "text_league_name", leagueName(league));
        const auto clicked = [](auto handler) {
            return [handler] {
                playButtonSound();
                handler();
            };
        };
        onClick(requireChild(requireChild(block, "node_my_record"), "btn_rank_info"),
                clicked([this, league] { onButtonRankInfo(league); }));
        onClick(requireChild(block, "btn_reward_info"), clicked([this, league] { onButtonRewardInfo(league); }));
        ui.rewardButton = requireChild<engine::ui::Widget>(block, "btn_get_reward");
        onClick(ui.rewardButton, clicked([this, league] { onButtonGetReward(league); }));
        ui.rewardLabel = requireChild(ui.rewardButton, "GET_REWARD");
        // The scene's own colour is kept because setRewardButton paints over it and needs it to
        // turn the button on again.
        if (auto* label = dynamic_cast<engine::ui::Text*>(ui.rewardLabel))
            ui.labelColour = label->getTextColor();
    }

    const engine::Node* effects = find("popup2");
    m_shine = GetActionTimelineByNode(requireChild(effects, "fx_shine"));
    // The stars are numbered from 0 without gaps, and the first missing number ends the search:
    // with 0, 1 and 3 in the scene, two are found.
    for (int n = 0; engine::Node* star = effects ? effects->findChild(formatText("fx_star_%d", n)) : nullptr; ++n)
        m_stars.push_back(GetActionTimelineByNode(star));
}

void LeagueSeasonOver::SetData(const ScreenData* /*data*/)
{
    for (int league = 0; league < kLeagueCount; ++league)
        m_brackets[static_cast<LeagueType>(league)] = 0;
    m_leveledUp = false;
    m_levelUpGems = 0;
    m_mayClose = false;
    // A showing for a later season must not take the claims of an earlier one for its own.
    m_allClaimed = false;

    // The first league with a score gives the season number. Entries without a score are passed
    // over, and if there is no score at all the number stays as it was.
    for (const auto& [league, entry] : userStore().leagueEntries(kind())) {
        if (entry.score >= 1) {
            m_seasonNo = entry.season_no;
            break;
        }
    }
    for (const auto& [league, ui] : m_leagues) {
        const int score = entry(league).score;
        setChildVisible(ui.block, "node_my_record", score >= 1);
        setChildVisible(ui.block, "node_not_joined", score < 1);
        if (score >= 1) {
            // Scores are stored in thousands, so a stored 12 is shown as the score 12000.
            setChildText(ui.block, "text_score", UiUtil::getScoreString(score * 1000));
            // Bracket 0 and the dash hold the place until the season's record arrives.
            setChildImage(ui.block, "rank_icon", rankIconPath(0));
            setChildText(ui.block, "text_rank", "-");
        }
        // The button stays off until the record has arrived, because the bracket that decides the
        // reward is not known before.
        setRewardButton(ui, false);
    }
}

void LeagueSeasonOver::initUi()
{
    setText("text_season_end", uiText("LEAGUE_RESULT_DESC_1", m_seasonNo));
}

void LeagueSeasonOver::OnEnter()
{
    SetTouchBlockerVisible(false, "close");
    initUi();
    // The query uses the season number that SetData found, so SetData must have run. The
    // networking layer stays up until the loaded or the failed message comes.
    UserInfoManager::getFirebaseDbManager()->queryLeagueOldSeasonData(kind(), m_seasonNo);
    SetNetworkingLayerVisible(true);
    playBlocking("show");
}

void LeagueSeasonOver::setRewardButton(const LeagueOverUi& ui, bool enabled) const
{
    if (ui.rewardButton)
        ui.rewardButton->setEnabled(enabled);
    // The label is a child with its own colour, so it is switched along with the button.
    if (auto* label = dynamic_cast<engine::ui::Text*>(ui.rewardLabel))
        label->setTextColor(enabled ? ui.labelColour : kDisabledLabel);
}

bool LeagueSeasonOver::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, traitsOf(kind()).oldSeason.loaded))
        onOldSeasonLoaded();
    else if (isMessage(message, traitsOf(kind()).oldSeason.failed))
        onOldSeasonFailed();
    else
        return LayerBase::HandleMessage(message);
    return true;
}

// A league of the record that the popup has no block for is passed over.
void LeagueSeasonOver::onOldSeasonLoaded()
{
    for (auto& [league, season] : userStore().getServerDb()->oldSeasons(kind())) {
        const LeagueUserDb& played = entry(league);
        const auto ui = m_leagues.find(league);
        // A league without a score keeps its "not joined" view and a disabled button.
        if (played.score <= 0 || ui == m_leagues.end())
            continue;
        const RankType bracket = bracketOfScore(season, played.score, false);
        m_brackets[league] = bracket;
        setChildImage(ui->second.block, "rank_icon", rankIconPath(bracket));
        setChildText(ui->second.block, "text_rank", uiText(formatText("RANK_NAME_%d", bracket)));
        // A reward that was already claimed stays off, so showing the popup again does not offer
        // it twice.
        setRewardButton(ui->second, !played.is_rewarded);
    }
    SetNetworkingLayerVisible(false);
}

void LeagueSeasonOver::onOldSeasonFailed()
{
    SetNetworkingLayerVisible(false);
    // The wait layer goes, but the back key and touches stay blocked, so the player cannot carry
    // on in a popup that has no results.
    setBackKeyEnabled(false);
    SetTouchBlockerVisible(true, "network_fail");
    showNetworkFailure(1);
}

// The player is told three times, a second apart, that the game must start again.
void LeagueSeasonOver::showNetworkFailure(int showing)
{
    PopupCallback again;
    // The first call passes 1. Showings 1 and 2 hand over a callback that leads to the next, and
    // showing 3 hands over an empty one, which ends the chain.
    if (showing < kNetworkFailureShowings) {
        again = [this, showing] {
            CallFuncAfterDelay([this, showing] { showNetworkFailure(showing + 1); }, kSecondsBetweenFailures);
        };
    }
    LayerManager::ShowPopup("network_failed_and_must_reboot", std::move(again));
}

void LeagueSeasonOver::OnResume()
{
    if (m_leveledUp) {
        LayerManager::Show("LayerLevelUp", {{"level", userStore().character.level}, {"reward_amount", m_levelUpGems}});
        // The flag and the gems are cleared only after Show has read them. With the flag down, the
        // next resume can reach the completion.
        m_leveledUp = false;
        m_levelUpGems = 0;
    } else if (m_allClaimed) {
        playCompletion();
    }
    // This blocker is lifted on every resume, whether or not a level-up or the completion was
    // started.
    SetTouchBlockerVisible(false, "get_reward");
}

void LeagueSeasonOver::playCompletion()
{
    // "close" does not hide the popup here. Its end permits closing and starts the "loop"
    // animation, which runs until the player leaves.
    playBlocking("close", [this] {
        m_mayClose = true;
        Play("loop", true);
    });
    if (m_shine)
        m_shine->play("play", true);
    for (engine::Timeline* star : m_stars) {
        // Each star starts after its own random delay of up to half a second, so that they do not
        // twinkle in step.
        const auto delay = static_cast<float>(CEnv::getRandomRealNumber(0.001, kLatestStarStart));
        CallFuncAfterDelay([star] { star->play("play", true); }, delay);
    }
    // The room asks again for the lowest scores, now of the new season.
    manager().lastOldSeasonQueryTime = 0;
}

void LeagueSeasonOver::onButtonClose()
{
    // There are three cases: unclaimed rewards bring a notice, a tap while the closing animation
    // still runs does nothing, and after that the popup goes.
    if (!m_allClaimed) {
        LayerManager::ShowPopup("remain_rewards_to_get_so_cant_close");
    } else if (m_mayClose) {
        postMessage("update_home_new_mark", OutgameMenuType::Ability, OutgameMenuType::Achievement);
        // Hidden without an animation, since playCompletion has already played "close".
        HidePopup(this, true);
    }
}

void LeagueSeasonOver::OnHide()
{
    // Stops the effects that playCompletion started, so that they do not run on behind a hidden
    // popup.
    if (m_shine)
        m_shine->stop();
    for (engine::Timeline* star : m_stars) {
        if (star)
            star->stop();
    }
}

void LeagueSeasonOver::onButtonRankInfo(LeagueType league)
{
    LayerManager::Show(m_traits.oldSeasonRankClass, {{"league_type", toInt(league)}});
}

void LeagueSeasonOver::onButtonRewardInfo(LeagueType league)
{
    // Passing the finished season's number makes the reward popup use the table of that season's
    // record rather than the running season's.
    LayerManager::Show(m_traits.rewardInfoClass, {{"league_type", toInt(league)}, {"season_no", m_seasonNo}});
}
