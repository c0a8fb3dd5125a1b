/*
 * Lists the event games, each with its own daily trials, and starts a battle for the chosen one.
 * SetupKanvoScene fills m_games, which the later methods walk through, and m_chapter holds the
 * chapter to be played. A one-second timer counts down to the end of the day and refills the
 * trials when the local date has changed; gems or an ad can refill them early.
 * updateEventGameActivation redraws the counts and buttons after either kind of refill.
 */
#include "game/screens/shop/LayerShopEventGameLobby.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataShop.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/data/UtilManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/lobby/GameStart.h"
#include "game/screens/shop/ShopHelpers.h"
#include "game/widgets/BackButton.h"
#include "game/widgets/WindowFit.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Widget.h"

#include <algorithm>

REGISTER_SCREEN(LayerShopEventGameLobby);

namespace {

constexpr const char* kRefillTimer = "event_game_recharge_time";
constexpr float kDelayBeforeGame = 0.5f;
constexpr int kChaptersForAChoice = 2;
// Gems and ads draw on this same daily allowance, so using one of them also uses up the other.
constexpr TodayLimitedAdType kEarlyRefill = TodayLimitedAdType::EventRefill;

// onButtonRanking looks rules up with at(), which throws for a missing key, so a game with a
// ranking button needs an entry here.
const std::map<GameRule, RankingType> kRankings = {
    {GameRule::EventShieldOnly, RankingType::EventShieldOnly},
    {GameRule::EventHpOnly, RankingType::EventHpOnly},
    {GameRule::EventMasterTower, RankingType::EventMasterTower},
    {GameRule::EventSpeedRun, RankingType::EventSpeedRun},
};

int topChapter()
{
    return userStore().dungeon[GameMode::Normal].max_chapter;
}

int trialsOf(const DataEventGame& game)
{
    return userStore().stack_item[game.trialItem].amount;
}

std::time_t localMidnightBefore(std::time_t time)
{
    std::tm date{};
    UtilManager::convertTimetToTm(time, date);
    // std::tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024. The
    // time of day is left out to arrive at midnight.
    return UtilManager::convertToTimet(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

void showReward(const engine::Node* row, ItemIndex reward)
{
    const auto item = ResourceManager::getInstance()->m_itemList->getData(reward);
    if (!engine::verify(item))
        return;
    // Equipment and rank boxes get the background of the Normal rank; other rewards get the one
    // for no rank.
    const bool hasRank = isEquipment(item->itemKind) || item->itemKind == ItemType::RankBox;
    setChildImage(row, "rank_bg", UiUtil::getItemRankBgPath(hasRank ? ItemRank::Normal : ItemRank::None));
    setChildImage(row, "item_icon", item->itemIcon);
}

} // namespace

void LayerShopEventGameLobby::SetupKanvoScene()
{
    bindClose("btn_back");
    bindBackButtonFaces(find<engine::ui::Widget>("btn_back"));
    onClick("btn_change_difficulty", [this] { onButtonChangeDifficulty(); });
    stretchToWindowHeight(find("listview"));
    bindExplanations();
    bindRefills();
    for (const GameRule rule : kEventRules)
        bindGame(rule);
    // Comes after the games are bound, because it writes a bonus into each row. A player without a
    // cleared chapter starts with chapter 1.
    changeDifficulty(std::max(topChapter(), 1));
}

void LayerShopEventGameLobby::bindExplanations()
{
    // The lines are numbered from 0, and the first number missing from the scene ends the loop.
    for (int number = 0; const engine::Node* line = findChild(formatText("bg_text_line_%d", number)); ++number) {
        setChildText(line, "text_desc", uiText(formatText("EVENT_GAME_COMMON_%d", number)));
        bindInfo(line, formatText("event_game_common_desc_%d", number));
    }
}

void LayerShopEventGameLobby::bindRefills()
{
    onClick("btn_buy_by_gem", [this] { onButtonBuyTrial(SubShopType::ByGem); });
    onClick("btn_buy_by_ad", [this] { onButtonBuyTrial(SubShopType::ByAd); });

    const auto good = findShopGood(ShopType::EventGame, toInt(SubShopType::ByGem));
    if (!engine::verify(good))
        return;
    // The button has a separate face for its disabled state, and both carry the price.
    for (const char* face : {"nor", "dis"})
        setChildText(requireChild(find("btn_buy_by_gem"), face), "text_cost", std::to_string(good->cost));
}

// Enters the game in m_games only when both its data and its row exist. A rule that lacks either
// is left out of refills, counts and bonuses as well.
void LayerShopEventGameLobby::bindGame(GameRule rule)
{
    const auto game = ResourceManager::getInstance()->m_eventGameList->getData(rule);
    engine::Node* row = find(formatText("game_%d", rule));
    if (!engine::verify(game && row))
        return;
    m_games[rule] = {game, row};

    setChildText(row, "text_game_title", uiText(formatText("EVENT_GAME_TITLE_%d", rule)));
    setChildText(row, "text_desc", uiText(formatText("EVENT_GAME_DESC_%d", rule)));
    setChildText(row, "text_open_condition", uiText("EVENT_GAME_OPEN_CONDITION", game->openChapterLimit));
    showReward(row, game->rewardItem);
    UiUtil::arrangeWidgets(requireChild(row, "text_game_title"), requireChild(row, "btn_info"), 0);

    bindInfo(row, formatText("event_game_desc_%d", rule));
    onClick(requireChild(row, "btn_ranking"), [this, rule] { onButtonRanking(rule); });
    onClick(requireChild(row, "btn_play"), [this, rule] {
        playButtonSound();
        onButtonPlay(rule);
    });
}

void LayerShopEventGameLobby::bindInfo(const engine::Node* parent, const std::string& popupKey)
{
    // The key is captured by value, because the callers pass a temporary string that is gone
    // before the click.
    onClick(requireChild(parent, "btn_info"), [popupKey] {
        playButtonSound();
        LayerManager::ShowPopup(popupKey);
    });
}

void LayerShopEventGameLobby::SetData(const ScreenData* /*data*/)
{
    for (auto& [rule, ui] : m_games) {
        // With a limit of 3, a top chapter of 2 locks the game and 3 opens it. onButtonPlay relies
        // on this stored flag.
        ui.locked = topChapter() < ui.game->openChapterLimit;
        setChildVisible(ui.row, "lock_screen", ui.locked);
    }
}

void LayerShopEventGameLobby::OnEnter()
{
    updatePerSeconds();
    // updatePerSeconds redraws the trials only on a new day, so they need their own call on entry.
    updateEventGameActivation();
    schedule(kRefillTimer, 1, [this](float) { updatePerSeconds(); });
    LayerShopPopup::OnEnter();
}

void LayerShopEventGameLobby::OnHide()
{
    LayerShopPopup::OnHide();
    unschedule(kRefillTimer);
}

bool LayerShopEventGameLobby::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "event_game_difficulty_changed"))
        return LayerShopPopup::HandleMessage(message);
    changeDifficulty(messageArgument(message, 0).GetInt());
    return true;
}

void LayerShopEventGameLobby::updatePerSeconds()
{
    const int now = static_cast<int>(__UsefulFunction::getCurrentTime());
    const std::time_t today = localMidnightBefore(now);
    // A stamp from yesterday at 23:00 lies before today's midnight and causes a refill. The refill
    // stamps the present time, so later ticks of the same day do nothing.
    if (userStore().common.last_event_recharge_time < today)
        refillForNewDay(now);

    // A day with a change of the clocks can be longer than the countdown.
    const int secondsLeft = static_cast<int>(today + kSecondsPerDay - now);
    setText("text_time", secondsLeft > 0 ? UiUtil::getShortTimeString(secondsLeft) : uiText("CANNOT_BE_DISPLAYED"));
}

void LayerShopEventGameLobby::refillForNewDay(int now)
{
    for (const auto& [rule, ui] : m_games) {
        // Fills up to the daily count without taking a surplus away: with a count of 5, a player
        // who has 3 gets 2 more, and one who has 7 keeps them.
        if (const int missing = ui.game->trialRechargeCount - trialsOf(*ui.game); missing > 0)
            UserManagerHelper::saveStackableItemData(ui.game->trialItem, missing);
    }

    CUserManager& store = userStore();
    engine::verify(remainingToday(kEarlyRefill) <= 1);
    if (remainingToday(kEarlyRefill) < 1) {
        // Set to one, not added to, so unused early refills do not pile up over the days.
        store.common.ads_limit[kEarlyRefill] = 1;
        store.stackDataToFlush("common", "ads_limit");
    }
    // Staged together with the allowance and flushed once, so the new day and its refill are
    // recorded in the same write.
    store.common.last_event_recharge_time = now;
    store.stackDataToFlush("common", "last_event_recharge_time");
    store.flushStackedDbEntry();
    updateEventGameActivation();
}

// The early refill is offered only while the allowance lasts and at least one game is below its
// daily count. Locked games count too, since their trials are refilled like the others.
void LayerShopEventGameLobby::updateEventGameActivation()
{
    const int refills = remainingToday(kEarlyRefill);
    setText("text_remaining_recharge", formatText("%s : %d", uiText("REMAINING_RECHARGE_TODAY"), refills));

    bool trialsMissing = false;
    for (const auto& [rule, ui] : m_games) {
        const int trials = trialsOf(*ui.game);
        setChildText(ui.row, "text_remaining_today", uiText("REMAINING_TRIAL", trials));
        trialsMissing = trialsMissing || trials < ui.game->trialRechargeCount;
    }
    for (const char* button : {"btn_buy_by_gem", "btn_buy_by_ad"})
        setBuyButtonEnabled(find(button), refills > 0 && trialsMissing);
}

void LayerShopEventGameLobby::onButtonChangeDifficulty()
{
    playButtonSound();
    // With fewer than two chapters there is nothing to choose between.
    if (topChapter() < kChaptersForAChoice)
        LayerManager::ShowPopup("need_chapter_2_clear");
    else
        LayerManager::Show("LayerSelectEventGameDifficulty");
}

void LayerShopEventGameLobby::changeDifficulty(int chapter)
{
    m_chapter = chapter;
    // The first stage of the chapter lends its title to the label. If it is not found, the old
    // text stays, but the chapter is still changed.
    if (const auto stage = ResourceManager::getInstance()->m_dungeonList->GetDataDungeon(GameMode::Normal, chapter, 1))
        setText("text_difficulty", stage->_title);

    const int chaptersBack = topChapter() - chapter;
    engine::verify(chaptersBack < DataEventGame::kDifficultyCount);
    // Difficulty counts chapters back from the top one: with a top chapter of 10, chapter 8 gives
    // 2. A new player has top chapter 0 and plays chapter 1, which gives -1 and is raised to 0.
    // The upper bound keeps the index inside rewardRatios.
    const int difficulty = std::clamp(chaptersBack, 0, DataEventGame::kDifficultyCount - 1);
    UserInfoManager::getInGameInfo()->eventDifficulty = difficulty;
    for (const auto& [rule, ui] : m_games) {
        // A ratio of 0.5 is shown as +50%; fractions of a percent are cut off.
        const int percent = static_cast<int>(ui.game->rewardRatios[difficulty] * 100);
        setChildText(ui.row, "text_bonus", formatText("+%d%%", percent));
    }
}

// Runs through every reason to refuse before it takes anything: a locked game, the master
// inventory, no trial, no ticket. A player who is sent to the ticket shop therefore keeps the
// trial.
void LayerShopEventGameLobby::onButtonPlay(GameRule rule)
{
    const EventGameUi& ui = m_games.at(rule);
    if (ui.locked || !GameStart::checkMasterInventory())
        return;
    if (trialsOf(*ui.game) < 1) {
        LayerManager::ShowPopup("event_game_insufficient_trial");
        return;
    }

    playSound("launch_game.mp3");
    if (userStore().stack_item[ItemId::Ticket].amount < 1) {
        LayerManager::Show("LayerShopTicket");
        return;
    }

    UserManagerHelper::saveStackableItemData(ui.game->trialItem, -1);
    GameStart::spendTickets(1);
    // The trial and the ticket are spent by now. Back key and touches are blocked for the half
    // second until the battle, so the player can neither leave nor press play again.
    setBackKeyEnabled(false);
    SetTouchBlockerVisible(true, "close");
    CallFuncAfterDelay([this, rule] { startGame(rule); }, kDelayBeforeGame, true);
}

// The event difficulty is not set here, because changeDifficulty has stored it in the same
// InGameInfo since the chapter was chosen.
void LayerShopEventGameLobby::startGame(GameRule rule)
{
    GameStart::order(GameMode::Normal, m_chapter, 0);
    InGameInfo& game = *UserInfoManager::getInGameInfo();
    game.eventRule = rule;
    game.difficultyLevel = 1;
    game.countExtraModes();
    UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
    GameStart::enterBattle();
}

void LayerShopEventGameLobby::onButtonRanking(GameRule rule)
{
    playButtonSound();
    LayerManager::Show("LayerRankingPopup", {{"ranking_type", kRankings.at(rule)}});
}

void LayerShopEventGameLobby::onButtonBuyTrial(SubShopType type)
{
    if (!acceptBuyPress())
        return;
    const auto good = findShopGood(ShopType::EventGame, toInt(type));
    if (!engine::verify(good))
        return;

    // Holds its own reference to the good, because the popup may call it long after this method
    // has returned.
    const auto refill = [this, good] { buy(good, kEarlyRefill); };
    // An ad needs no question beforehand. For gems the balance is compared first, so a player who
    // cannot pay is not asked to confirm.
    if (type == SubShopType::ByAd)
        refill();
    else if (userStore().stack_item[ItemId::Gem].amount < good->cost)
        LayerManager::ShowPopup("insufficient_cash");
    else
        LayerManager::ShowPopup("confirm_purchase_by_gem", good->cost, refill, {}, "UI_YES", "UI_NO");
}

bool LayerShopEventGameLobby::onPurchased()
{
    playSound("item_get.mp3");
    // The allowance was spent before the success message was posted, so this redraw shows the new
    // trials and also disables the refill buttons.
    updateEventGameActivation();
    LayerManager::ShowPopup("event_game_recharge_completed");
    endBuy();
    return false;
}
