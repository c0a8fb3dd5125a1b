/*
 * Shows rankings as a list of titles, the player's own score and win percentage, and a list of top
 * players. Choosing a title draws at once from the RankingInfo that the ranking manager holds, and
 * asks the cloud for new data if the last query is old enough. A timer started in OnEnter watches
 * that same RankingInfo for answers, redraws when one has arrived and sets its state back to Idle.
 * The scene setup must build the player's own row before the top rows, because the row index is
 * also the rank.
 */
#include "game/reserve/LayerRankingPopupMiniGame.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/data/DataItemList.h"
#include "game/data/DataRanking.h"
#include "game/data/DataRankingList.h"
#include "game/data/RankingType.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/record/RankingInfo.h"
#include "game/widgets/NicknameText.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace {

constexpr const char* kShow = "show";
constexpr const char* kClose = "close";
constexpr const char* kTimerKey = "update_ranking";
constexpr float kTimerSeconds = 0.1f;
constexpr float kIdleTitleFontShare = 0.86f;
constexpr float kPercentGap = 3;
// A player with nobody ahead would compute to 100 and is shown as 99.
constexpr int kHighestPercent = 99;
constexpr int kFirstBucket = 1;
constexpr ItemIndex kDefaultAvatar = 1100;
constexpr const char* kIdleColour = "6CC2FF";
constexpr const char* kSelectedColour = "FFFFFF";

// The groups that get no title: progress, mini games and best items.
constexpr int kHiddenGroups[] = {0, 1, 2};
// Chapter scores first, then the rank league, event games, the infinite league and PvP.
constexpr std::pair<int, int> kTitleOrders[] = {{3, 0}, {4, 1}, {6, 2}, {7, 3}, {5, 4}};

bool isHidden(int group)
{
    return std::ranges::find(kHiddenGroups, group) != std::end(kHiddenGroups);
}

// A null node and a node that is not an ImageView both fail the cast and are ignored, so callers
// can pass on a child without testing it.
void setPicture(engine::Node* image, const std::string& path)
{
    if (auto* view = dynamic_cast<engine::ui::ImageView*>(image))
        view->setPicture(path, engine::ui::PictureSource::Frame);
}

// Accepts null, which onButtonRankingType relies on when there are no rows.
void setLabel(engine::ui::Text* text, const std::string& value)
{
    if (text)
        text->setText(value);
}

} // namespace

LayerRankingPopupMiniGame::LayerRankingPopupMiniGame() : LayerBase("out_game/ranking.csb") {}

// Gives -1 for a group without a place: group 5 gives 4, while the hidden group 1 gives -1.
int LayerRankingPopupMiniGame::titleOrderOf(int group)
{
    for (const auto& [listed, order] : kTitleOrders)
        if (listed == group)
            return order;
    return -1;
}

// Each group below kRankingGroupCount must be in kHiddenGroups or kTitleOrders. A new group in
// neither table stops the application with its number, and the false result ends the scene setup
// before titles are built.
bool LayerRankingPopupMiniGame::checkGroupTables() const
{
    for (int group = 0; group < kRankingGroupCount; ++group)
        if (!isHidden(group) && titleOrderOf(group) < 0) {
            engine::stopApplication(formatText("ranking group %d is neither hidden nor given a place", group));
            return false;
        }
    return true;
}

void LayerRankingPopupMiniGame::SetupKanvoScene()
{
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
    for (const char* name : {"auto_back", "btn_close"})
        bindClick(name, kClose);

    m_titleList = requireChild<engine::ui::ListView>(find("ranking_types"), "list_title");
    if (!m_titleList || !m_titleList->getItem(0) || !checkGroupTables())
        return;
    m_titleList->setScrollBarWidth(0);
    // The model is cloned while the first item is still in the list; the next step empties it.
    m_titleList->setItemModel(m_titleList->getItem(0)->clone());
    m_titleList->removeAllItems();
    buildTitles();
    // With fewer than two titles there is nothing to slide between.
    if (m_titles.size() < 2)
        if (engine::Node* slider = find("group_slider"))
            slider->removeFromParent();

    const engine::Node* mine = find("my_info");
    // The player's own row takes index 0 of m_rows. buildRows appends after it, so m_rows[k] is
    // the row of rank k, and fillRows depends on that.
    auto own = std::make_shared<RankingListItem>();
    own->widget = requireChild(mine, "score_widget");
    own->score = requireChild<engine::ui::Text>(own->widget, "text_score");
    setLabel(own->score, "0");
    m_rows.push_back(std::move(own));
    m_percentPrefix = requireChild(mine, "YOU_WIN_PREFIX");
    m_percentText = requireChild<engine::ui::Text>(mine, "text_percent");
    m_percentSuffix = requireChild(mine, "YOU_WIN_SUFFIX");
    setLabel(m_percentText, "0%");
    arrangeMyScorePercentUi();

    buildRows();
    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

// Gathers the rankings of visible groups, sorts them by group place, then makes one title for
// each.
void LayerRankingPopupMiniGame::buildTitles()
{
    const ResourceManager& tables = *ResourceManager::getInstance();
    std::vector<std::pair<int, std::shared_ptr<DataRanking>>> ordered;
    for (int type = 0; type < kRankingTypeCount; ++type) {
        auto ranking = tables.m_rankingList->getData(static_cast<RankingType>(type));
        if (!ranking || isHidden(static_cast<int>(ranking->_rankingGroup)))
            continue;
        // The move is only a cast here; the pointer is taken inside emplace_back, after the group
        // has been read through it.
        ordered.emplace_back(std::max(titleOrderOf(static_cast<int>(ranking->_rankingGroup)), 0), std::move(ranking));
    }
    // The stable sort keeps rankings of one group in the order of their types. Groups 5, 3, 3 have
    // places 4, 0, 0 and come out as 3, 3, 5.
    std::ranges::stable_sort(ordered, {}, &decltype(ordered)::value_type::first);

    for (auto& [order, ranking] : ordered) {
        auto title = std::make_shared<TitleListItem>();
        // The index is the position in m_titles and also travels as the button's value, so a click
        // can look its title up directly.
        title->index = static_cast<int>(m_titles.size());
        title->rankingType = static_cast<int>(ranking->_rankingType);
        title->row = m_titleList->pushModelItem();
        title->button = requireChild<engine::ui::Widget>(title->row, "btn");
        title->selectedImage = requireChild(title->row, "img_selected");
        title->text = requireChild<engine::ui::Text>(title->row, "text");
        if (title->text) {
            // The size is taken once, from the first title with a text, and before styleTitle
            // shrinks that text.
            if (m_baseFontSize == 0)
                m_baseFontSize = static_cast<int>(title->text->getFontSize());
            title->text->setText(ranking->name_g.c_str());
        }
        // Takes the pointer over, so the type and name have to be read from ranking before this.
        title->ranking = std::move(ranking);
        styleTitle(*title, false);
        if (title->selectedImage)
            title->selectedImage->setVisible(title->index == 0);
        SetButtonClickCallback(title->button, "ranking_type", engine::Value(title->index));
        m_titles.push_back(std::move(title));
    }
}

// Creates as many rows as the longest top list needs. They are never added to later; fillRows
// shows or collapses them.
void LayerRankingPopupMiniGame::buildRows()
{
    m_topList = requireChild<engine::ui::ListView>(find("top_players"), "list_ranking");
    if (!m_topList || !m_topList->getItem(0))
        return;
    m_topList->setScrollBarWidth(0);
    m_topList->setItemModel(m_topList->getItem(0)->clone());
    m_topList->removeAllItems();
    const int count = ResourceManager::getInstance()->m_rankingList->getMaxTopN();
    // Counts from 1 because the number is the rank: it picks the rank icon, is sent with the click
    // and matches the index in m_rows.
    for (int index = 1; index <= count; ++index) {
        auto row = std::make_shared<RankingListItem>();
        row->index = index;
        row->widget = m_topList->pushModelItem();
        row->rankImage = requireChild(row->widget, "img_rank");
        row->avatarImage = requireChild(row->widget, "img_avatar");
        row->nickname = requireChild<engine::ui::Text>(row->widget, "text_nickname");
        row->score = requireChild<engine::ui::Text>(row->widget, "text_score");
        row->subScore = requireChild<engine::ui::Text>(row->widget, "text_sub_score");
        SetButtonClickCallback(row->widget, "btn", "select_rank", engine::Value(index));
        setPicture(row->rankImage, UiUtil::getRankIconPath(index));
        for (engine::ui::Text* text : {row->nickname, row->score, row->subScore})
            setLabel(text, "");
        m_rows.push_back(std::move(row));
    }
}

// An idle title uses 86 percent of the base size, cut to a whole number: 30 becomes 25. Both sizes
// derive from m_baseFontSize, so repeated styling does not shrink the text further.
void LayerRankingPopupMiniGame::styleTitle(const TitleListItem& title, bool selected) const
{
    if (title.text) {
        title.text->setTextColor(UiUtil::convertHexStringToColor4B(selected ? kSelectedColour : kIdleColour));
        const int idle = static_cast<int>(static_cast<float>(m_baseFontSize) * kIdleTitleFontShare);
        title.text->setFontSize(static_cast<float>(selected ? m_baseFontSize : idle));
    }
    if (title.selectedImage)
        title.selectedImage->setVisible(selected);
}

void LayerRankingPopupMiniGame::OnEnter()
{
    SetTouchBlockerVisible(false, kClose);
    m_selectedRank = 0;
    if (!m_titles.empty()) {
        const int title = m_selectedTitle < 0 ? 0 : m_selectedTitle;
        // Forced, because on a second showing the title is already the selected one and would
        // otherwise be skipped without a refresh.
        onButtonRankingType(title, true);
        m_titleList->jumpToItem(title);
    }
    // The callback holds this layer's pointer; OnHide removes the timer.
    schedule(kTimerKey, kTimerSeconds, [this](float dt) { updateRanking(dt); });
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

void LayerRankingPopupMiniGame::OnHide()
{
    unschedule(kTimerKey);
}

// Null when no valid title is selected, so callers test it before use.
std::shared_ptr<RankingInfo> LayerRankingPopupMiniGame::selectedInfo() const
{
    if (m_selectedTitle < 0 || m_selectedTitle >= std::ssize(m_titles))
        return nullptr;
    return UserInfoManager::getRankingManager()->getRankingInfo(
        static_cast<RankingType>(m_titles[std::size_t(m_selectedTitle)]->rankingType));
}

// Selects a title, queries what is out of date and draws what is already known. Without force,
// pressing the current title does nothing; updateRanking uses force to redraw it after an answer.
void LayerRankingPopupMiniGame::onButtonRankingType(int title, bool force)
{
    if ((title == m_selectedTitle && !force) || title < 0 || title >= std::ssize(m_titles))
        return;
    // The old title is restyled before m_selectedTitle changes. On a forced call for the same
    // title it turns idle and is then selected again.
    if (m_selectedTitle >= 0 && m_selectedTitle < std::ssize(m_titles))
        styleTitle(*m_titles[std::size_t(m_selectedTitle)], false);
    m_selectedTitle = title;
    styleTitle(*m_titles[std::size_t(title)], true);

    const auto type = static_cast<RankingType>(m_titles[std::size_t(title)]->rankingType);
    const auto info = selectedInfo();
    if (!engine::verify(info != nullptr))
        return;
    const int ownScore = userStore().getUserDb()->ranking[type].score;
    // Shows the percentage from the counts held now; updateRanking repeats this when new ones
    // arrive.
    refreshMyPercentage();

    const std::int64_t now = __UsefulFunction::getCurrentTime();
    const int period = ResourceManager::GetConstantInt("MIN_RANKING_REFRESH_TIME");
    // Both bucket queries are sent together, so their times must agree, and the age test below
    // reads only one of them.
    engine::verify(info->zeroBucketQueryTime == info->nextBucketQueryTime);
    const auto cloud = UserInfoManager::getFirebaseDbManager();
    // With a period of 60 and a last query at 1000, a press at 1059 sends nothing and one at 1060
    // sends both queries.
    if (now - info->nextBucketQueryTime >= period) {
        cloud->queryRankingData(type, RankingQueryType::ZeroBucket, kFirstBucket);
        cloud->queryRankingData(type, RankingQueryType::NextBucket,
                                ResourceManager::getInstance()->m_rankingList->getNextBucketIndex(type, ownScore));
    }
    if (info->zeroBucketState == RankingQueryState::Answered)
        info->zeroBucketState = RankingQueryState::Idle;
    // The top list has its own query time, so it can be due when the buckets are not.
    if (now - info->bestQueryTime >= period)
        cloud->queryRankingData(type, RankingQueryType::BestList, kFirstBucket);

    setLabel(m_rows.empty() ? nullptr : m_rows[0]->score, UiUtil::convertNumberToStringWithComma(ownScore));
    fillRows(*info);
}

// Entry k - 1 goes to row k, as row 0 is the player's own. With ten top rows and seven entries,
// rows 1 to 7 are filled and 8 to 10 are collapsed.
void LayerRankingPopupMiniGame::fillRows(const RankingInfo& info)
{
    const auto fallback = ResourceManager::getInstance()->m_itemList->getData(kDefaultAvatar);
    const std::string fallbackIcon = fallback ? fallback->itemIcon.c_str() : "";
    std::size_t filled = 0;
    for (std::size_t k = 1; k < m_rows.size() && k <= info.bestList.size(); ++k, ++filled) {
        const RankingListItem& row = *m_rows[k];
        const BestRankingInfoBase& entry = *info.bestList[k - 1];
        // A score below 1 marks a place nobody holds; the row stays visible with a text saying so.
        if (entry.score < 1) {
            setLabel(row.nickname, uiText("NO_RANKED_USER"));
            setPicture(row.avatarImage, fallbackIcon);
            setLabel(row.score, "0");
            setLabel(row.subScore, "0");
        } else {
            setLabel(row.nickname, shownNickname(entry.nick));
            setLabel(row.score, UiUtil::convertNumberToStringWithComma(entry.score));
            // Only this entry type is read for an avatar and a sub score. Others get the default
            // icon and a dash.
            if (const auto* game = dynamic_cast<const BestScoreRankingInfo*>(&entry)) {
                setPicture(row.avatarImage, game->avatar ? game->avatar->itemIcon.c_str() : fallbackIcon);
                setLabel(row.subScore, UiUtil::convertNumberToStringWithComma(game->subScore));
            } else {
                setPicture(row.avatarImage, fallbackIcon);
                setLabel(row.subScore, "-");
            }
        }
        // Restores a row that an earlier, shorter list had collapsed.
        row.widget->setScaleY(1);
    }
    for (std::size_t k = filled + 1; k < m_rows.size(); ++k)
        m_rows[k]->widget->setScaleY(0);
    if (m_topList)
        m_topList->layOutItems();
}

// Looks only at the selected ranking. An answer for another one stays marked until its title is
// chosen.
void LayerRankingPopupMiniGame::updateRanking(float)
{
    const auto info = selectedInfo();
    if (!info)
        return;
    // The percentage needs both counts, so it waits for both answers. Going back to Idle makes
    // each pair count once instead of on every tick.
    if (info->zeroBucketState == RankingQueryState::Answered && info->nextBucketState == RankingQueryState::Answered) {
        info->zeroBucketState = info->nextBucketState = RankingQueryState::Idle;
        refreshMyPercentage();
    }
    if (info->bestState == RankingQueryState::Answered) {
        info->bestState = RankingQueryState::Idle;
        // A list of fewer lines reads as zeros where it ends.
        const auto scoreAt = [&](std::size_t i) { return i < info->bestList.size() ? info->bestList[i]->score : 0; };
        debugLog(DebugLogType::Info, SubDebugLogType::FIREBASE, "update ranking: %d %d %d", m_selectedTitle, scoreAt(0),
                 scoreAt(1));
        // Redraws the rows through the normal selection path; its age tests still decide whether a
        // query is sent.
        onButtonRankingType(m_selectedTitle, true);
    }
}

// The percentage is the share of the total left after taking off the next bucket's count: 200 and
// 50 give 75. The result is held between 0 and 99, and a total of zero skips the division and
// shows 0.
void LayerRankingPopupMiniGame::refreshMyPercentage()
{
    const auto info = selectedInfo();
    if (!info)
        return;
    const auto total = static_cast<float>(info->zeroBucketCount);
    int percent = 0;
    if (total > 0) {
        percent = static_cast<int>((total - static_cast<float>(info->nextBucketCount)) / total * 100);
        percent = percent > kHighestPercent ? kHighestPercent : std::max(percent, 0);
    }
    setLabel(m_percentText, formatText("%d%%", percent));
    // A new number can change the text's width, so the suffix has to move with it.
    arrangeMyScorePercentUi();
}

// Places the parts from left to right, as each position depends on the box before it. A prefix
// ending at 100 puts the number at 103; if that then ends at 140, the suffix goes to 143.
void LayerRankingPopupMiniGame::arrangeMyScorePercentUi()
{
    if (!m_percentPrefix || !m_percentText || !m_percentSuffix)
        return;
    m_percentText->setPositionX(m_percentPrefix->getBoundingBox().maxX() + kPercentGap);
    m_percentSuffix->setPositionX(m_percentText->getBoundingBox().maxX() + kPercentGap);
}

bool LayerRankingPopupMiniGame::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    // Unknown names leave before the sound is played. The value holds a title index for
    // "ranking_type" and a rank from 1 for "select_rank".
    if (name != "ranking_type" && name != "select_rank" && name != kClose)
        return false;
    playButtonSound();
    if (name == "ranking_type")
        onButtonRankingType(value.asInt(), false);
    else if (name == "select_rank")
        onButtonSelectRank(value.asInt());
    else
        onButtonClose();
    return true;
}

void LayerRankingPopupMiniGame::onButtonSelectRank(int rank)
{
    m_selectedRank = rank;
    if (m_selectedTitle < 0 || m_selectedTitle >= std::ssize(m_titles))
        return;
    // Passes on the ranking type, not the title index, since the title order exists only in this
    // popup.
    LayerManager::Show("LayerPlayerInfo",
                       {{"ranking_type", m_titles[std::size_t(m_selectedTitle)]->rankingType}, {"rank", rank}});
}

void LayerRankingPopupMiniGame::onButtonClose()
{
    SetTouchBlockerVisible(true, kClose);
    Play(kClose);
}

void LayerRankingPopupMiniGame::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose)
        closePopup();
    else if (name == kShow)
        SetTouchBlockerVisible(false, kShow);
}

// Also clears the game's pause flag, so closing this popup lets a paused game run on.
void LayerRankingPopupMiniGame::closePopup()
{
    HidePopup(this, true);
    gameStatus().paused = false;
}
