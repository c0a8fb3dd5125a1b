/*
 * Shows one ranking at a time, chosen by a tab, from the RankingInfo that the ranking manager
 * holds. Set-up builds tabs and rows once, and SetData then selects the tab that was asked for.
 * onButtonRankingType draws what is already held and asks the cloud for whatever is old. Answers
 * show up as states in the same RankingInfo; updateRanking polls them for the selected tab, sets
 * them back to Idle and redraws.
 */
#include "game/screens/lobby/LayerRankingPopup.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataRankingList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/NicknameText.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerRankingPopup);

namespace {

// OnEnter starts the poll under this key and OnHide stops it by the same key.
constexpr const char* kPollKey = "update_ranking";
constexpr float kPollSeconds = 0.1f;
constexpr float kIdleTabFontShare = 0.86f;
constexpr float kPercentGap = 3;
constexpr int kFirstBucket = 1;
// Three leagues of two kinds, four event games and PvP.
constexpr int kTabsBesideChapters = 11;

// Negative for a group that has no tab.
int tabOrderOf(RankingGroup group)
{
    // The numbers only sort the tabs from left to right; tabs of the same group share one.
    switch (group) {
    case RankingGroup::Progress:
    case RankingGroup::MiniGame:
    case RankingGroup::BestItem: return -1;
    case RankingGroup::RankLeague: return 1;
    case RankingGroup::EventGame: return 2;
    case RankingGroup::InfiniteLeague: return 3;
    case RankingGroup::Pvp: return 4;
    // Any group not named above comes first, before the rank leagues.
    default: return 0;
    }
}

// The leagues count their players in trees of their own, so there is no percentage for them here.
bool isLeague(const DataRanking& ranking)
{
    return ranking._rankingGroup == RankingGroup::RankLeague || ranking._rankingGroup == RankingGroup::InfiniteLeague;
}

// Limits queries by the time of the last one. With a period of 60 and a query at 1000, a call at
// 1059 asks for nothing and one at 1060 asks again.
void askForWhatIsOld(const DataRanking& ranking, RankingInfo& info, int ownScore)
{
    const auto cloud = UserInfoManager::getFirebaseDbManager();
    const RankingType type = ranking._rankingType;
    const auto now = __UsefulFunction::getCurrentTime();
    const int period = ResourceManager::GetConstantInt("MIN_RANKING_REFRESH_PERIOD");

    if (!isLeague(ranking)) {
        // The two counts are asked for together, so their times agree and testing one is enough.
        engine::verify(info.nextBucketQueryTime == info.zeroBucketQueryTime);
        if (now - info.nextBucketQueryTime >= period) {
            cloud->queryRankingData(type, RankingQueryType::ZeroBucket, kFirstBucket);
            // The second count depends on the player's own score, which picks the bucket.
            cloud->queryRankingData(type, RankingQueryType::NextBucket,
                                    ResourceManager::getInstance()->m_rankingList->getNextBucketIndex(type, ownScore));
        }
        // A count already answered is taken as read; the poll redraws the share when both counts are in again.
        if (info.zeroBucketState == RankingQueryState::Answered)
            info.zeroBucketState = RankingQueryState::Idle;
    }
    // The best list has a query time of its own and is asked for in leagues too.
    if (now - info.bestQueryTime >= period)
        cloud->queryRankingData(type, RankingQueryType::BestList, kFirstBucket);
}

void fillRow(const engine::Node* row, const BestRankingInfoBase& entry)
{
    // A score below 1 marks a vacant place, which shows a stock caption, zeros and a dimmed row.
    const bool taken = entry.score >= 1;
    // Null for an entry without a game record, which then shows level 0 beside its real name and
    // score.
    const auto* game = dynamic_cast<const BestScoreRankingInfo*>(&entry);
    setChildText(row, "text_nickname", taken ? shownNickname(entry.nick) : uiText("NO_RANKED_USER"));
    setChildText(row, "text_level", formatText("%d", taken && game ? game->level : 0));
    setChildText(row, "text_score", withCommas(taken ? entry.score : 0));

    constexpr int kVacantOpacity = 110;
    requireChild(row, "node_entry")->setOpacity(taken ? 255 : kVacantOpacity);
}

} // namespace

void LayerRankingPopup::SetupKanvoScene()
{
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
    bindCloseButtons();
    tabListView = find<engine::ui::ListView>("list_title");
    rankingListView = find<engine::ui::ListView>("list_ranking");
    for (engine::ui::ListView* list : {tabListView, rankingListView}) {
        list->setScrollBarWidth(0);
        // The scene file's first item becomes the model for all the others. It has to be cloned
        // before the list is emptied.
        list->setItemModel(list->getItem(0)->clone());
        list->removeAllItems();
    }
    titleText = requireChild<engine::ui::Text>(find("node_rank_title"), "text");
    myInfoNode = find("my_info");
    myLeagueInfoNode = find("my_info_for_league");
    scoreWidget = requireChild(myInfoNode, "score_widget");
    // Kept because refreshMyPercentage moves the widget and later has to put it back.
    scoreWidgetY = scoreWidget->getPositionY();
    prefixText = requireChild(myInfoNode, "YOU_WIN_PREFIX");
    percentText = requireChild<engine::ui::Text>(myInfoNode, "text_percent");
    suffixText = requireChild(myInfoNode, "YOU_WIN_SUFFIX");
    // Halfway between the score and the box of the share line: heights of 60 and 20 give 40.
    scoreAloneY = (scoreWidgetY + prefixText->getParent()->getPositionY()) / 2;
    buildTabs();
    buildRows();
}

void LayerRankingPopup::buildTabs()
{
    const ResourceManager& tables = *ResourceManager::getInstance();
    // A multimap sorts by tab order and keeps entries with equal keys as they were inserted, so
    // tabs within a group follow the numbering of RankingType.
    std::multimap<int, std::shared_ptr<DataRanking>> ordered;
    for (int type = 0; type < kRankingTypeCount; ++type) {
        const auto ranking = tables.m_rankingList->getData(static_cast<RankingType>(type));
        if (ranking && tabOrderOf(ranking->_rankingGroup) >= 0)
            ordered.emplace(tabOrderOf(ranking->_rankingGroup), ranking);
    }
    // With 20 chapters the table has to yield 31 tabs. On a mismatch m_tabs stays empty, which
    // SetData checks for.
    if (std::ssize(ordered) != tables.m_dungeonList->getMaxChapterNo(GameMode::Normal) + kTabsBesideChapters)
        return engine::stopApplication("the ranking table does not match the number of chapters");

    // Other players do not see the tab bar, but the tabs are still built because every selection
    // goes through m_tabs.
    tabListView->setVisible(userStore().isMasterAccount());
    tabFontSize = static_cast<int>(requireChild<engine::ui::Text>(tabListView->getItemModel(), "text")->getFontSize());
    for (const auto& [order, ranking] : ordered) {
        // Taken before the push, so it equals the index the new entry gets; the button captures
        // it.
        const int tab = static_cast<int>(m_tabs.size());
        engine::Node* widget = tabListView->pushModelItem();
        widget->setName(formatText("tab_%d", ranking->_rankingType));
        setChildText(widget, "text", ranking->name_g);
        onButton(requireChild(widget, "btn"), [this, tab] { onButtonRankingType(tab, false); });
        m_tabs.push_back({ranking, widget});
        // styleTab reads m_tabs[tab], so the entry has to be in place first.
        styleTab(tab, false);
    }
}

void LayerRankingPopup::buildRows()
{
    // There are enough rows for the longest ranking; showBestList flattens those that a shorter
    // one leaves over.
    const int rowCount = ResourceManager::getInstance()->m_rankingList->getMaxTopN();
    for (int rank = 1; rank <= rowCount; ++rank) {
        engine::Node* row = rankingListView->pushModelItem();
        row->setName(formatText("rank_%d", rank));
        setChildImage(row, "img_rank", UiUtil::getRankIconPath(rank));
        onButton(requireChild(row, "btn"), [this, rank] { onButtonSelectRank(rank); });
    }
}

void LayerRankingPopup::styleTab(int tab, bool selected) const
{
    auto* text = requireChild<engine::ui::Text>(m_tabs[tab].widget, "text");
    // The cast drops the fraction: a size of 30 becomes 25.8 and then 25.
    const int idleFontSize = static_cast<int>(static_cast<float>(tabFontSize) * kIdleTabFontShare);
    text->setFontSize(static_cast<float>(selected ? tabFontSize : idleFontSize));
    text->setTextColor(UiUtil::convertHexStringToColor4B(selected ? "FFFFFF" : "6CC2FF"));
    setChildVisible(m_tabs[tab].widget, "img_selected", selected);
}

void LayerRankingPopup::SetData(const ScreenData* data)
{
    if (m_tabs.empty())
        return;
    const RankingType type = readData(data, "ranking_type", RankingType::None);
    const auto found = std::ranges::find_if(
        m_tabs, [type](const TitleListItem& tab) { return tab.rankingData->_rankingType == type; });
    // A type without a tab is reported and falls back to the first tab.
    const int tab = engine::verify(found != m_tabs.end()) ? static_cast<int>(found - m_tabs.begin()) : 0;

    // Forced, because the tab asked for may be the selected one already and its contents still
    // have to be redrawn.
    onButtonRankingType(tab, true);
    tabListView->jumpToItem(tab);
    rankingListView->jumpToStart();
}

void LayerRankingPopup::OnEnter()
{
    schedule(kPollKey, kPollSeconds, [this](float) { updateRanking(); });
    LobbyPopup::OnEnter();
}

void LayerRankingPopup::OnHide()
{
    unschedule(kPollKey);
}

// Null until a tab has been selected, which lets the poll run before that.
std::shared_ptr<RankingInfo> LayerRankingPopup::getSelectedInfo() const
{
    if (selectedTab < 0)
        return nullptr;
    return UserInfoManager::getRankingManager()->getRankingInfo(m_tabs[selectedTab].rankingData->_rankingType);
}

// A tap on the selected tab does nothing unless force is set; SetData and the poll use force to
// redraw it.
void LayerRankingPopup::onButtonRankingType(int tab, bool force)
{
    if (tab == selectedTab && !force)
        return;
    if (selectedTab >= 0)
        styleTab(selectedTab, false);
    // Has to change before getSelectedInfo and refreshMyPercentage run, as both read selectedTab.
    selectedTab = tab;
    styleTab(tab, true);

    const DataRanking& ranking = *m_tabs[tab].rankingData;
    const auto info = getSelectedInfo();
    if (!engine::verify(info != nullptr))
        return;

    const int ownScore = userStore().ranking[ranking._rankingType].score;
    titleText->setText(ranking.name_g);
    // Leagues have a card of their own, so exactly one of the two cards is visible.
    myInfoNode->setVisible(!isLeague(ranking));
    myLeagueInfoNode->setVisible(isLeague(ranking));
    setChildText(scoreWidget, "text_score", withCommas(ownScore));
    // Draws the share from the counts already held; newer ones arrive later through updateRanking.
    refreshMyPercentage(*info);
    askForWhatIsOld(ranking, *info, ownScore);
    showBestList(*info);
}

void LayerRankingPopup::showBestList(const RankingInfo& info) const
{
    for (int index = 0; index < rankingListView->getItemCount(); ++index) {
        engine::Node* row = rankingListView->getItem(index);
        const bool listed = index < std::ssize(info.bestList);
        // Spare rows are flattened and not removed, so a row's index stays its rank less 1 and a
        // longer list can use them again. With 100 rows and 30 entries, the last 70 have no
        // height.
        row->setScaleY(listed ? 1 : 0);
        if (listed)
            fillRow(row, *info.bestList[index]);
    }
    // Has to follow the scaling, which changes the room that the rows take.
    rankingListView->layOutItems();
}

// The line of the share stays away, box and all, while no count of other players backs one; the score then stands
// in the middle of its card.
void LayerRankingPopup::refreshMyPercentage(const RankingInfo& info) const
{
    const int ownBest = userStore().ranking[m_tabs[selectedTab].rankingData->_rankingType].score;
    // Tested for presence and not for its value, so a share of 0 percent is still shown.
    const std::optional<int> share = info.shareBeatenBy(ownBest);
    prefixText->getParent()->setVisible(share.has_value());
    scoreWidget->setPositionY(share ? scoreWidgetY : scoreAloneY);
    if (!share)
        return;
    percentText->setText(formatText("%d%%", *share));
    // The new number can be wider or narrower, so the line is arranged after the text is set.
    arrangeMyScorePercentUi();
}

// Works from left to right, since the suffix is measured from the percentage's new place. For
// texts anchored at the left, a prefix ending at 100 puts the number at 103; if that is 40 wide,
// the suffix starts at 146.
void LayerRankingPopup::arrangeMyScorePercentUi() const
{
    percentText->setPositionX(prefixText->getBoundingBox().maxX() + kPercentGap);
    suffixText->setPositionX(percentText->getBoundingBox().maxX() + kPercentGap);
}

void LayerRankingPopup::updateRanking()
{
    const auto info = getSelectedInfo();
    if (!info)
        return;

    // The share needs both counts, so a single answer waits for the other. Setting both to Idle
    // makes each pair of answers count once.
    if (info->zeroBucketState == RankingQueryState::Answered && info->nextBucketState == RankingQueryState::Answered) {
        info->zeroBucketState = info->nextBucketState = RankingQueryState::Idle;
        refreshMyPercentage(*info);
    }
    if (info->bestState == RankingQueryState::Answered) {
        // Reset before the redraw, so that the next poll does not take the same answer for a new
        // one.
        info->bestState = RankingQueryState::Idle;
        // A list with fewer than two entries logs 0 for the missing scores.
        const auto scoreAt = [&](size_t i) { return i < info->bestList.size() ? info->bestList[i]->score : 0; };
        debugLog(DebugLogType::Info, SubDebugLogType::FIREBASE, "update ranking: %d %d %d", selectedTab, scoreAt(0),
                 scoreAt(1));
        // Selects the same tab again by force, which redraws the whole page with the new list.
        onButtonRankingType(selectedTab, true);
    }
}

void LayerRankingPopup::onButtonSelectRank(int rank)
{
    // LayerPlayerInfo gets the type and the rank, counted from 1, and looks the entry up again in
    // the ranking manager.
    LayerManager::Show("LayerPlayerInfo",
                       {{"ranking_type", m_tabs[selectedTab].rankingData->_rankingType}, {"rank", rank}});
}
