#include "game/screens/operator/LeagueSeasonConsole.h"

#include "game/data/UtilManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/UiEditBox.h"

namespace {

constexpr int kSeasonLengthSeconds = 7 * 24 * 60 * 60;
constexpr int kDueDateMaxLength = 8;
constexpr int kMinAppVerMaxLength = 6;
constexpr int kLeagueBoxMaxLength = 500;
constexpr const char* kLoadFirst = "Do load current season";

std::vector<LeagueType> allLeagues()
{
    return {LeagueType::First, LeagueType::Second, LeagueType::Third};
}

} // namespace

void LeagueSeasonConsole::SetupKanvoScene()
{
    OperatorForm::SetupKanvoScene();
    setupEditBoxUiComponent(DueDate, "node_due_date", {}, kDueDateMaxLength, LeagueSeasonTexts::dueDate);
    setupEditBoxUiComponent(MinAppVer, "node_min_app_ver", {}, kMinAppVerMaxLength, LeagueSeasonTexts::minAppVersion);
    for (const LeagueType league : allLeagues()) {
        setupEditBoxUiComponent(
            boxOf(league), formatText("node_league_%d", toInt(league)), {}, kLeagueBoxMaxLength,
            [this](std::string text) { return LeagueSeasonTexts::leagueText(std::move(text), m_btnCmd, m_traits); });
        box(boxOf(league)).editBox->setMultiLine(true);
    }

    bindCommand("load_cur_season", BtnCmd::LOAD_CUR_SEASON, &LeagueSeasonConsole::onButtonLoadCurSeason);
    bindCommand("update_edited_info", BtnCmd::UPDATE_EDITED_INFO, &LeagueSeasonConsole::onButtonUpdateEditedInfo);
    bindCommand("calculate_only_rank", BtnCmd::CALCULATE_ONLY_RANK, &LeagueSeasonConsole::onButtonCalculateOnlyRank);
    bindCommand("calculate_all_season", BtnCmd::CALCULATE_ALL_SEASON, &LeagueSeasonConsole::onButtonCalculateAllSeason);
    bindCommand("end_season", BtnCmd::END_SEASON, &LeagueSeasonConsole::onButtonEndSeason);
    bindCommand("pause_season", BtnCmd::PAUSE_SEASON, &LeagueSeasonConsole::onButtonPauseSeason);
    bindCommand("resume_season", BtnCmd::RESUME_SEASON, &LeagueSeasonConsole::onButtonResumeSeason);
    bindCommand("prepare_new_season", BtnCmd::PREPARE_NEW_SEASON, &LeagueSeasonConsole::onButtonPrepareNewSeason);
    bindCommand("start_new_season", BtnCmd::START_NEW_SEASON, &LeagueSeasonConsole::onButtonStartNewSeason);
}

void LeagueSeasonConsole::bindCommand(std::string_view name, BtnCmd command, Command method)
{
    // The command counts as the last one even when it is refused.
    onConfirmedButton("btn_" + std::string(name), [this, command, method] {
        (this->*method)();
        m_btnCmd = command;
    });
}

void LeagueSeasonConsole::SetData(const ScreenData*)
{
    setState({});
    m_btnCmd = BtnCmd::NONE;
    updateTextsFromCurrentSeasonDb();
}

void LeagueSeasonConsole::onBoxChecked(int type, const EditBoxUiComponent& component)
{
    if (type >= FirstLeagueBox)
        m_leagueTexts[static_cast<LeagueType>(type - FirstLeagueBox)] = component.text;
    else if (component.isValid)
        (type == DueDate ? m_seasonEndTime : m_minAppVer) = component.number;
}

LeagueCurrentSeasonDb& LeagueSeasonConsole::heldSeason() const
{
    return userStore().getServerDb()->currentSeason(m_traits.kind);
}

// --- Commands

bool LeagueSeasonConsole::refuseWhileWaiting()
{
    if (m_remainingMessageFromFirebase < 1)
        return false;
    refuse(formatText("_remainingMessageFromFirebase: %d", m_remainingMessageFromFirebase));
    return true;
}

bool LeagueSeasonConsole::requireValidBoxes(const char* refusal)
{
    validateAllEditBoxTexts();
    for (const auto& [type, component] : _editBoxUiComponents) {
        if (!component.isValid) {
            refuse(formatText(refusal, type));
            return false;
        }
    }
    return true;
}

bool LeagueSeasonConsole::writeSeason(LeagueCurrentSeasonDb& record)
{
    const bool queued = userStore().flushServerLeagueCurrentSeason(m_traits.kind, record);
    if (queued)
        SetNetworkingLayerVisible(true);
    else
        refuse("changed value is NOT found!");
    return queued;
}

// Each league text must be a spec that the league can play, also one edited after the boxes were last checked.
bool LeagueSeasonConsole::applyLeagueTexts(LeagueCurrentSeasonDb& record)
{
    for (const auto& [league, text] : m_leagueTexts) {
        if (const std::string refusal = LeagueSeasonTexts::specRefusal(text, m_traits); !refusal.empty()) {
            box(boxOf(league)).apply(BoxVerdict::refuse(text, refusal));
            refuse(formatText("invalid data type : %d", boxOf(league)));
            return false;
        }
    }
    for (const auto& [league, text] : m_leagueTexts)
        record.spec[league] = *LeagueSeasonTexts::parseSpec(text);
    return true;
}

void LeagueSeasonConsole::onButtonLoadCurSeason()
{
    if (refuseWhileWaiting())
        return;
    setState("waiting server...");
    resetAllEditBoxes();
    m_seasonNo = 0;
    m_seasonState = 0;
    setText("text_season_no", {});
    setText("text_season_state", {});
    m_seasonEndTime = 0;
    m_minAppVer = 0;
    for (const LeagueType league : allLeagues())
        m_leagueTexts[league].clear();

    SetNetworkingLayerVisible(true);
    m_remainingMessageFromFirebase = 1;
    UserInfoManager::getFirebaseDbManager()->queryLeagueCurrentSeasonData(m_traits.kind, false);
}

void LeagueSeasonConsole::onButtonUpdateEditedInfo()
{
    if (refuseWhileWaiting())
        return;
    setState("trying...");
    if (m_btnCmd != BtnCmd::LOAD_CUR_SEASON)
        return refuse(kLoadFirst);
    if (!requireValidBoxes("invalid data type : %d"))
        return;

    LeagueCurrentSeasonDb record = heldSeason();
    record.season_no = m_seasonNo;
    record.state = static_cast<LeagueSeasonState>(m_seasonState);
    record.end_time = m_seasonEndTime;
    record.min_app_ver = m_minAppVer;
    if (applyLeagueTexts(record))
        writeSeason(record);
}

void LeagueSeasonConsole::sendAllScoreQuery(BtnCmd calculation, bool allowed)
{
    if (refuseWhileWaiting())
        return;
    if (!allowed)
        return refuse(formatText("invalid season state: %d", m_seasonState));
    m_remainingMessageFromFirebase = 1;
    m_calculation = calculation;
    UserInfoManager::getFirebaseDbManager()->queryLeagueAllScoreData(m_traits.kind);
}

void LeagueSeasonConsole::onButtonCalculateOnlyRank()
{
    const auto state = static_cast<LeagueSeasonState>(m_seasonState);
    sendAllScoreQuery(BtnCmd::CALCULATE_ONLY_RANK,
                      state == LeagueSeasonState::SEASON_ON || state == LeagueSeasonState::SEASON_PAUSED);
}

void LeagueSeasonConsole::onButtonCalculateAllSeason()
{
    sendAllScoreQuery(BtnCmd::CALCULATE_ALL_SEASON,
                      static_cast<LeagueSeasonState>(m_seasonState) == LeagueSeasonState::SEASON_OFF);
}

void LeagueSeasonConsole::writeStateChange(LeagueSeasonState needed, LeagueSeasonState alsoAccepted,
                                           LeagueSeasonState newState, const char* refusal)
{
    if (refuseWhileWaiting())
        return;
    setState("trying...");
    if (m_btnCmd != BtnCmd::LOAD_CUR_SEASON)
        return refuse(kLoadFirst);
    const auto state = static_cast<LeagueSeasonState>(m_seasonState);
    if (state != needed && state != alsoAccepted)
        return refuse(refusal);
    LeagueCurrentSeasonDb record = heldSeason();
    record.state = newState;
    writeSeason(record);
}

void LeagueSeasonConsole::onButtonEndSeason()
{
    writeStateChange(LeagueSeasonState::SEASON_ON, LeagueSeasonState::SEASON_PAUSED, LeagueSeasonState::SEASON_OFF,
                     "season state is NOT ON/PAUSED.");
}

void LeagueSeasonConsole::onButtonPauseSeason()
{
    writeStateChange(LeagueSeasonState::SEASON_ON, LeagueSeasonState::SEASON_ON, LeagueSeasonState::SEASON_PAUSED,
                     "season state is NOT ON.");
}

void LeagueSeasonConsole::onButtonResumeSeason()
{
    writeStateChange(LeagueSeasonState::SEASON_PAUSED, LeagueSeasonState::SEASON_PAUSED, LeagueSeasonState::SEASON_ON,
                     "season state is NOT PAUSED.");
}

// Proposes the next season in the boxes; start_new_season writes it.
void LeagueSeasonConsole::onButtonPrepareNewSeason()
{
    if (refuseWhileWaiting())
        return;
    if (m_btnCmd != BtnCmd::LOAD_CUR_SEASON)
        return refuse("first, LOAD_CUR_SEASON");
    if (static_cast<LeagueSeasonState>(m_seasonState) != LeagueSeasonState::SEASON_READY_TO_REWARD)
        return refuse("first, CALCULATE_ALL_SEASON");
    if (!requireValidBoxes("[1]invalid data type : %d"))
        return;

    const LeagueCurrentSeasonDb& held = heldSeason();
    showSeasonNo(held.season_no + 1);
    showSeasonState(toInt(LeagueSeasonState::SEASON_ON));
    m_seasonEndTime = held.end_time + kSeasonLengthSeconds;
    setBoxText(DueDate, UtilManager::convertTimetToYYMMDDHH(m_seasonEndTime));
    // The due date is read back from its box, and so falls on the hour.
    if (!requireValidBoxes("[2]invalid data type : %d"))
        return;
    setState("NEXT SEASON : Ready.. OK");
}

void LeagueSeasonConsole::onButtonStartNewSeason()
{
    if (refuseWhileWaiting())
        return;
    if (m_btnCmd != BtnCmd::PREPARE_NEW_SEASON)
        return refuse("first, PREPARE_NEW_SEASON");

    LeagueCurrentSeasonDb record = heldSeason();
    if (record.season_no + 1 != m_seasonNo)
        return refuse("INVALID seasonNo");
    record.season_no = m_seasonNo;
    if (record.state != LeagueSeasonState::SEASON_READY_TO_REWARD)
        return refuse("INVALID seasonState");
    record.state = static_cast<LeagueSeasonState>(m_seasonState);
    if (record.end_time >= m_seasonEndTime)
        return refuse("TOO SHORT seasonEndTime");
    record.end_time = m_seasonEndTime;
    record.min_app_ver = m_minAppVer;
    if (applyLeagueTexts(record))
        writeSeason(record);
}

// --- Answers

bool LeagueSeasonConsole::HandleMessage(const MessagePtr& message)
{
    const LeagueKindTraits& kind = traitsOf(m_traits.kind);
    if (isMessage(message, kind.currentSeason.loaded)) {
        onCurrentSeasonLoaded();
        return true;
    }
    if (isMessage(message, kind.currentSeason.failed)) {
        onQueryFailed("Load FAIL!!!!");
        return true;
    }
    if (isMessage(message, kind.allScore.loaded)) {
        onAllScoresLoaded();
        return true;
    }
    if (isMessage(message, kind.allScore.failed)) {
        onQueryFailed("FAIL!!!!");
        return true;
    }
    if (isMessage(message, "firebase_set")) {
        const bool succeeded = messageArgument(message, 0).GetBool();
        const bool handedOn = OperatorForm::HandleMessage(message);
        onWriteAnswered(succeeded);
        return handedOn;
    }
    return OperatorForm::HandleMessage(message);
}

void LeagueSeasonConsole::onCurrentSeasonLoaded()
{
    if (m_remainingMessageFromFirebase < 1)
        return;
    updateTextsFromCurrentSeasonDb();
    if (--m_remainingMessageFromFirebase == 0) {
        setState("Load Success");
        SetNetworkingLayerVisible(false);
    }
}

void LeagueSeasonConsole::onQueryFailed(const char* status)
{
    if (m_remainingMessageFromFirebase < 1)
        return;
    m_remainingMessageFromFirebase = 0;
    m_calculation = BtnCmd::NONE;
    setState(status);
    m_btnCmd = BtnCmd::NONE;
    SetNetworkingLayerVisible(false);
}

// The census has already made the held old season the result of the current one.
void LeagueSeasonConsole::onAllScoresLoaded()
{
    if (m_remainingMessageFromFirebase < 1)
        return;
    const BtnCmd calculation = std::exchange(m_calculation, BtnCmd::NONE);
    m_btnCmd = calculation;

    if (calculation == BtnCmd::CALCULATE_ALL_SEASON) {
        auto& results = userStore().getServerDb()->oldSeasons(m_traits.kind);
        LeagueCurrentSeasonDb& season = heldSeason();
        for (const LeagueType league : allLeagues()) {
            for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
                results[league].reward_keys[bracket] = season.spec[league].reward_keys[bracket];
        }
        updateTextsFromOldSeasonDb();
        // The count stays up until the last write is answered, so that no command comes between them.
        m_closingSteps = {&LeagueSeasonConsole::writeOldSeason, &LeagueSeasonConsole::writeReadyToReward,
                          &LeagueSeasonConsole::eraseSeasonScores};
        runNextClosingStep();
        return;
    }

    if (calculation == BtnCmd::CALCULATE_ONLY_RANK)
        userStore().flushServerLeagueOldSeason(m_traits.kind, true, true, false, false);
    updateTextsFromOldSeasonDb();
    if (--m_remainingMessageFromFirebase == 0) {
        setState("Success");
        SetNetworkingLayerVisible(false);
    }
}

void LeagueSeasonConsole::runNextClosingStep()
{
    while (!m_closingSteps.empty()) {
        const ClosingStep step = m_closingSteps.front();
        m_closingSteps.pop_front();
        if ((this->*step)())
            return;
        // Nothing was queued, so the rest must not follow.
        m_closingSteps.clear();
    }
    m_remainingMessageFromFirebase = 0;
}

bool LeagueSeasonConsole::writeOldSeason()
{
    if (!userStore().flushServerLeagueOldSeason(m_traits.kind, true, true, true, false))
        return false;
    m_writesAwaited = 1;
    SetNetworkingLayerVisible(true);
    return true;
}

bool LeagueSeasonConsole::writeReadyToReward()
{
    LeagueCurrentSeasonDb record = heldSeason();
    record.state = LeagueSeasonState::SEASON_READY_TO_REWARD;
    if (!writeSeason(record))
        return false;
    m_writesAwaited = 1;
    return true;
}

bool LeagueSeasonConsole::eraseSeasonScores()
{
    userStore().flushServerLeagueSeasonScoresForErase(m_traits.kind);
    // The score trees and the rankings go in two writes.
    m_writesAwaited = 2;
    SetNetworkingLayerVisible(true);
    return true;
}

void LeagueSeasonConsole::onWriteAnswered(bool succeeded)
{
    if (m_writesAwaited == 0)
        return;
    if (!succeeded) {
        // What was not written stays undone, and the season's scores stay.
        m_writesAwaited = 0;
        m_closingSteps.clear();
        m_remainingMessageFromFirebase = 0;
        return;
    }
    if (--m_writesAwaited == 0)
        runNextClosingStep();
}

// --- Showing the records

void LeagueSeasonConsole::showSeasonNo(int seasonNo)
{
    m_seasonNo = seasonNo;
    setText("text_season_no", formatText("%d", seasonNo));
}

void LeagueSeasonConsole::showSeasonState(int state)
{
    m_seasonState = state;
    setText("text_season_state", LeagueSeasonTexts::stateText(state));
}

void LeagueSeasonConsole::updateTextsFromCurrentSeasonDb()
{
    LeagueCurrentSeasonDb& season = heldSeason();
    showSeasonNo(season.season_no);
    showSeasonState(toInt(season.state));
    setBoxText(DueDate, UtilManager::convertTimetToYYMMDDHH(season.end_time));
    m_minAppVer = season.min_app_ver;
    setBoxText(MinAppVer, formatText("%d", season.min_app_ver));
    for (auto& [league, spec] : season.spec) {
        if (league >= LeagueType::First && toInt(league) < kLeagueCount)
            setBoxText(boxOf(league), LeagueSeasonTexts::specText(spec));
    }
    validateAllEditBoxTexts();
}

void LeagueSeasonConsole::updateTextsFromOldSeasonDb()
{
    for (auto& [league, result] : userStore().getServerDb()->oldSeasons(m_traits.kind)) {
        if (league >= LeagueType::First && toInt(league) < kLeagueCount)
            setBoxText(boxOf(league), LeagueSeasonTexts::oldSeasonText(result));
    }
    validateAllEditBoxTexts();
}
