/*
 * Builds the whole log once during SetupKanvoScene: initListview fills the summary, copies the
 * sample rows of the scene's list, empties the list and refills it with one cloned row for each
 * line that BattleLogPlan renders. The plan decides which lines appear and in what order,
 * templateOf picks the row's layout and fillLine writes its contents. All figures come from the
 * current game rule and its battleLog, apart from the extra mode bonus, which also needs the
 * in-game info of UserInfoManager. The remaining methods open and close the popup, with a touch
 * blocker up during each animation.
 */
#include "game/reserve/LayerBattleLog.h"

#include "framework/util/StringHelpers.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataItem.h"
#include "game/data/DataSkill.h"
#include "game/data/DataSkillList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <queue>

namespace {

constexpr const char* kClose = "close";
constexpr const char* kShow = "show";
constexpr float kExtraIconGap = 10;

// Builds text for UiTextMultiColor with the outcome in colour. Title "Boss" with success and the
// word "Won" gives "Boss : &&00:@LIGHT_GREEN:Won&&"; a failure uses the other word and LIGHT_RED.
std::string markup(const std::string& title, bool success, const std::string& yes, const std::string& no)
{
    return success ? formatText("%s : &&00:@LIGHT_GREEN:%s&&", title, yes)
                   : formatText("%s : &&00:@LIGHT_RED:%s&&", title, no);
}

std::string extraIconName(int mode)
{
    return formatText("extra_icon_%d", mode);
}

std::string itemIconName(int index)
{
    return formatText("item_icon_%d", index);
}

} // namespace

// Looked up once for the whole list.
struct LayerBattleLog::Texts {
    std::string scorePerKill = uiText("SCORE_PER_KILL");
    std::string killCount = uiText("KILL_COUNT");
    std::string plasma = uiText("GETTING_PLASMA");
    std::string towerBreak = uiText("TOWER_BREAK");
    std::string bossKill = uiText("BOSS_KILL");
    std::string success = uiText("SUCCESS");
    std::string fail = uiText("FAIL");
    std::string gameEnd = uiText("GAME_END");
};

void LayerBattleLog::SetupKanvoScene()
{
    // The backdrop and the close button send the same click, so touching either one closes the
    // popup.
    for (const char* name : {"auto_back", "btn_close"})
        SetButtonClickCallback(find(name), kClose);
    m_listView = find<engine::ui::ListView>("listview");
    if (m_listView)
        m_listView->setScrollBarWidth(0);
    // The list must be looked up before this call. Without a list, initListview still fills the
    // summary and then stops.
    initListview();
    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

void LayerBattleLog::OnEnter()
{
    // onButtonClose raises this blocker and OnAniEnded does not lower it, so it is released here
    // when the popup is entered again.
    SetTouchBlockerVisible(false, kClose);
    // The rows are not rebuilt on entry, so the list is only scrolled back to its beginning.
    if (m_listView)
        m_listView->jumpToStart();
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

bool LayerBattleLog::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name != kClose)
        return false;
    playButtonSound();
    onButtonClose();
    return true;
}

void LayerBattleLog::onButtonClose()
{
    SetTouchBlockerVisible(true, kClose);
    Play(kClose);
}

void LayerBattleLog::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose)
        HidePopup(this, true);
    else if (name == kShow)
        SetTouchBlockerVisible(false, kShow);
}

void LayerBattleLog::closePopup()
{
    // Hides the popup at once, without the "close" animation that onButtonClose plays first.
    HidePopup(this, true);
}

bool LayerBattleLog::extraModeOn(const GameRuleBase::BattleLog& log, int mode)
{
    return log.extraModes.count(static_cast<ExtraGameMode>(mode)) != 0;
}

void LayerBattleLog::initListview()
{
    const std::shared_ptr<GameRuleBase> rule = CEnv::getInstance()->getGameRule();
    // fillSummary and fillLine dereference battleLog without a check, so both the rule and its log
    // must exist from here on.
    if (!rule || !rule->battleLog) {
        engine::stopApplication("the battle log needs the rule of a game");
        return;
    }
    fillSummary(*rule);
    if (!m_listView)
        return;

    // The sample rows are cloned before removeAllItems takes the originals out of the list. The
    // references keep the clones alive until the list is filled, and each line then gets a clone
    // of its own. kTemplatePositions must match the order of rows in the scene file: the skill
    // row, for example, is item 4.
    std::array<engine::Ref<engine::ui::Widget>, kTemplateCount> templates;
    for (int i = 0; i < kTemplateCount; ++i) {
        engine::ui::Widget* row = m_listView->getItem(kTemplatePositions[i]);
        if (!row) {
            engine::reportBroken(GetKanvoLayerName(), 0, "the list lacks the row templates");
            return;
        }
        templates[std::size_t(i)] = row->clone();
    }
    m_listView->removeAllItems();

    const Texts texts;
    const BattleLogPlan plan(*rule);
    for (int group = 0; group < int(plan.groups().size()); ++group) {
        // Counts the skill rows drawn in this group, starting again at 0 for each one, because
        // fillLine uses it as an index into the phase's learnedSkills.
        int skillNumber = 0;
        for (LogLineType kind : plan.groups()[std::size_t(group)]) {
            // A line that the plan does not render takes no row and does not advance skillNumber.
            if (!plan.rendersIn(group, kind))
                continue;
            engine::ui::Widget* row = templates[templateOf(kind)]->clone();
            m_listView->pushItem(row);
            // Groups 0, 2, 4 and so on show the background and the odd ones hide it, so
            // neighbouring groups can be told apart.
            setChildVisible(row, "bg", group % 2 == 0);
            fillLine(row, kind, group, skillNumber, *rule, texts);
            if (kind == LINE_SKILL)
                ++skillNumber;
        }
    }
}

void LayerBattleLog::fillSummary(const GameRuleBase& rule)
{
    const GameRuleBase::BattleLog& log = *rule.battleLog;
    const engine::Node* summary = find("node_overall_info");
    if (!summary)
        return;
    // A log without a stage is shown with the icon of the normal mode.
    const GameMode mode = log.stage ? log.stage->_gameMode : GameMode::Normal;
    setChildImage(summary, "game_mode_icon", formatText("common/image/common/game_mode_%d.png", mode));

    // The icons of the modes that are on close up to the left, and the title follows them.
    std::queue<engine::Vec2> free;
    // Each icon's own position is read before the icon moves. A hidden icon gives its position to
    // the queue; a visible one takes the oldest free position and gives up its own. With icon 0
    // off and icons 1 and 2 on, icon 1 moves to place 0, icon 2 to place 1, and place 2 is left
    // for the title.
    for (int i = 0; i < kExtraGameModeCount; ++i) {
        engine::Node* icon = requireChild(summary, extraIconName(i));
        if (!icon)
            continue;
        const engine::Vec2 own = icon->getPosition();
        if (extraModeOn(log, i)) {
            icon->setVisible(true);
            if (!free.empty()) {
                free.push(own);
                icon->setPosition(free.front());
                free.pop();
            }
        } else {
            icon->setVisible(false);
            free.push(own);
        }
    }
    if (auto* title = requireChild<engine::ui::Text>(summary, "text_title")) {
        // If every extra mode is on, no position is free and the title stays where the scene file
        // put it.
        if (!free.empty())
            title->setPosition(free.front());
        const int modeNumber = static_cast<int>(mode);
        // Modes 0 to 3 are titled by their stage: chapter 3 with the title "Forest" gives "3.
        // Forest". Modes 4 to 6 are not expected here and raise an assertion; for other numbers,
        // or without a stage, the text is left alone.
        if (modeNumber >= 0 && modeNumber <= 3 && log.stage)
            title->setText(formatText("%d. %s", log.stage->chapterNo, log.stage->_title));
        else if (modeNumber >= 4 && modeNumber <= 6)
            engine::assertionFailed("the battle log has no title for this game mode");
    }

    // Without a main dungeon the number of phases is given as 0.
    const int phases = rule.mainDungeon ? rule.mainDungeon->_phaseCount : 0;
    setChildText(summary, "text_phase", formatText("%s : %d / %d", uiText("LAST_PHASE"), rule.phaseIndex, phases));
    setChildText(summary, "text_kill", formatText("%s : %s", uiText("TOTAL_KILL"), withCommas(rule.killCount)));
    setChildText(summary, "text_score", formatText("%s : %s", uiText("TOTAL_SCORE"), withCommas(rule.score)));
    auto& booty = const_cast<GameRuleBase&>(rule).getStackableBooties();
    setChildText(summary, "gold_count", withCommas(BattleLogPlan::gold(booty)));
    setChildText(summary, "scroll_count", formatText("%d", BattleLogPlan::scrolls(booty)));
    showEquipment(summary, rule);
}

void LayerBattleLog::showEquipment(const engine::Node* parent, const GameRuleBase& rule)
{
    const auto& items = const_cast<GameRuleBase&>(rule).getEquipmentBooties();
    // The icons in the scene set the limit: the loop ends at the first index without an image, so
    // items beyond that are not shown. With three icons and two items, the third icon is hidden,
    // as is any icon whose item is null.
    for (int i = 0;; ++i) {
        auto* icon = dynamic_cast<engine::ui::ImageView*>(parent->findChild(itemIconName(i)));
        if (!icon)
            break;
        const bool shown = i < int(items.size()) && items[std::size_t(i)];
        icon->setVisible(shown);
        if (shown)
            icon->setPicture(items[std::size_t(i)]->itemIcon.c_str(), engine::ui::PictureSource::Frame);
    }
}

LayerBattleLog::Template LayerBattleLog::templateOf(LogLineType kind)
{
    switch (kind) {
    case LINE_PHASE_TITLE: return ROW_PHASE_TITLE;
    case LINE_SKILL: return ROW_SKILL;
    case LINE_GAME_END:
    case LINE_TOTAL_SCORE: return ROW_RESULT;
    case LINE_EXTRA_MODE: return ROW_EXTRA_MODE;
    case LINE_ACQUIRED_BOOTY:
    case LINE_BOOTY_BONUS: return ROW_BOOTY;
    // Every other kind shares the row with a description and a score. A new kind lands here too,
    // so unless it gets its own case, fillLine should write "text_desc" and "text_score" for it.
    default: return ROW_SCORE;
    }
}

void LayerBattleLog::setMultiColor(engine::Node* row, std::string_view name, const std::string& text)
{
    if (auto* widget = requireChild<engine::ui::Text>(row, name)) {
        auto multiColor = UiTextMultiColor::create(widget);
        multiColor->SetString(text);
        // The layer holds on to these objects, so they live as long as the rows they colour.
        m_multiColorTexts.push_back(std::move(multiColor));
    }
}

void LayerBattleLog::fillObjective(engine::ui::Widget* row, const std::string& title, bool success, int score,
                                   const Texts& texts)
{
    // The score is written for a failed objective as well; only the coloured word tells the
    // outcome.
    setMultiColor(row, "text_desc", markup(title, success, texts.success, texts.fail));
    setChildVisible(row, "text_score", true);
    setChildText(row, "text_score", formatText("%d", score));
}

void LayerBattleLog::fillLine(engine::ui::Widget* row, LogLineType kind, int group, int skillNumber,
                              const GameRuleBase& rule, const Texts& texts)
{
    const GameRuleBase::BattleLog& log = *rule.battleLog;
    // Groups up to the size of phaseLogs stand for phases, and later ones for the end of the game
    // and its bonuses. For those phase is null, so the kinds that read it may only be planned in a
    // phase's group.
    const bool phaseLine = group < int(rule.phaseLogs.size());
    const GameRuleBase::PhaseLog* phase = phaseLine ? &rule.phaseLogs[std::size_t(group)] : nullptr;

    switch (kind) {
    case LINE_PHASE_TITLE:
        setChildText(row, "text_phase", formatText("%d", group));
        if (auto* title = requireChild<engine::ui::Text>(row, "text_title")) {
            // The title's text key is made from the phase type: type 2 looks up "PHASE_TYPE_2".
            // The colour depends on the same number, so a new phase type needs both a text and a
            // colour.
            title->setText(uiText(formatText("PHASE_TYPE_%d", phase->phaseType)));
            title->setTextColor(UiUtil::getPhaseColor4B(phase->phaseType));
        }
        setChildVisible(row, "text_score", true);
        // The looked-up text itself is the format here, so every translation must keep a
        // placeholder that fits the kill score.
        setChildText(row, "text_score", formatText(texts.scorePerKill, phase->killScore));
        break;
    case LINE_KILL_SCORE:
        setChildText(row, "text_desc", formatText("%s : %d", texts.killCount, phase->killCount));
        setChildVisible(row, "text_score", true);
        setChildText(row, "text_score", formatText("%d", BattleLogPlan::killScore(*phase)));
        break;
    case LINE_PLASMA:
        // Plasma and tower break take their score from the same field, centerObjectiveScore; only
        // the flag for success differs.
        fillObjective(row, texts.plasma, phase->plasmaObjective, phase->centerObjectiveScore, texts);
        break;
    case LINE_TOWER_BREAK:
        fillObjective(row, texts.towerBreak, phase->towerBreakObjective, phase->centerObjectiveScore, texts);
        break;
    case LINE_BOSS_KILL: fillObjective(row, texts.bossKill, phase->bossKilled, phase->bossScore, texts); break;
    case LINE_SKILL: fillSkill(row, phase->learnedSkills[std::size_t(skillNumber)]); break;
    case LINE_GAME_END:
        setMultiColor(row, "text_desc",
                      markup(texts.gameEnd, log.allPhasesPassed, uiText("VICTORY"), uiText("DEFEAT")));
        break;
    case LINE_ACQUIRED_BOOTY:
        setChildText(row, "text_title", uiText("ACQUIRED_BOOTY"));
        // Gold and scrolls come from the log's base booty, without the bonus that LINE_BOOTY_BONUS
        // lists, while the equipment is read from the rule itself.
        setChildText(row, "gold_count", withCommas(BattleLogPlan::gold(log.baseBooty)));
        setChildText(row, "scroll_count", formatText("%d", BattleLogPlan::scrolls(log.baseBooty)));
        showEquipment(row, rule);
        break;
    case LINE_TOTAL_KILL_BONUS:
        setChildText(row, "text_desc", uiText("SCORE_BONUS_BY_TOTAL_KILL"));
        setChildVisible(row, "text_score", true);
        setChildText(row, "text_score", withCommas(log.totalKillScoreBonus));
        break;
    case LINE_TOTAL_SCORE:
        // This total is worked out by the plan from the log, whereas the summary above the list
        // prints the rule's own score.
        setChildText(row, "text_desc",
                     formatText("%s : %s", uiText("TOTAL_SCORE"),
                                UiUtil::convertNumberToStringWithComma(BattleLogPlan::totalScore(log))));
        break;
    case LINE_EXTRA_MODE:
        // The title must be set before the icons are placed, because placeExtraModeIcons measures
        // its width.
        setChildText(row, "text_title", uiText("EXTRA_MODE"));
        placeExtraModeIcons(row, log);
        setChildText(
            row, "text_desc",
            formatText("%s %d%%", uiText("BONUS"),
                       BattleLogPlan::extraModeBonusPercent(UserInfoManager::getInGameInfo()->extraModeCount)));
        break;
    case LINE_BOOTY_BONUS:
        setChildText(row, "text_title", uiText("BOOTY_BONUS"));
        setChildText(row, "gold_count", withCommas(BattleLogPlan::gold(log.bonusBooty)));
        setChildText(row, "scroll_count", formatText("%d", BattleLogPlan::scrolls(log.bonusBooty)));
        // The bonus consists of gold and scrolls here, so all the item icons that the booty row
        // brings along are hidden, up to the first missing index.
        for (int i = 0; engine::Node* icon = row->findChild(itemIconName(i)); ++i)
            icon->setVisible(false);
        break;
    case LINE_SCORE_BONUS:
        setChildText(row, "text_desc", uiText("SCORE_BONUS"));
        setChildVisible(row, "text_score", true);
        setChildText(row, "text_score", withCommas(log.extraModeScoreBonus));
        break;
    }
}

void LayerBattleLog::fillSkill(engine::ui::Widget* row, const GameRuleBase::SkillLearnData& entry)
{
    // A skill from an ability draw shows the portal icon and no level; one from a level-up shows
    // its level, such as "Lv.5", and no portal. Both nodes are set each time, so the result does
    // not depend on the template's state.
    switch (entry.from) {
    case SkillFrom::AbilityDraw:
        setChildVisible(row, "text_lv", false);
        setChildVisible(row, "portal_icon", true);
        break;
    case SkillFrom::LevelUp:
        setChildVisible(row, "portal_icon", false);
        setChildVisible(row, "text_lv", true);
        setChildText(row, "text_lv", formatText("Lv.%d", entry.level));
        break;
    default: engine::assertionFailed("a skill of the battle log came from nowhere"); break;
    }
    if (auto* icon = requireChild<engine::ui::ImageView>(row, "skill_icon"))
        icon->setPicture(UiUtil::getSkillIconPath(entry.skill), engine::ui::PictureSource::Frame);
    // A skill that the table lacks keeps the name of the scene file.
    if (const auto skill = ResourceManager::getInstance()->m_skillList->getData(entry.skill)) {
        // The name is copied before the change, so the skill table keeps its line breaks. A name
        // split over two lines, "Fire" and "Ball", becomes "Fire - Ball" on the single line of
        // this row.
        std::string name = skill->nameText;
        replaceA(name, "\n", " - ");
        setChildText(row, "skill_name", name);
    }
}

void LayerBattleLog::placeExtraModeIcons(engine::ui::Widget* row, const GameRuleBase::BattleLog& log)
{
    auto* title = requireChild(row, "text_title");
    auto* first = requireChild(row, extraIconName(0));
    if (!title || !first)
        return;
    const engine::Rect titleBox = title->getBoundingBox();
    // The distance that puts the first icon 10 units to the right of the title. If the title ends
    // at 120 and the icon stands at 100, the shift is 120 + 10 - 100 = 30.
    const float shift = titleBox.maxX() + kExtraIconGap - first->getPositionX();

    std::queue<engine::Vec2> free;
    if (extraModeOn(log, 0)) {
        first->setVisible(true);
        first->setPosition(first->getPosition() + engine::Vec2{shift, 0});
    } else {
        first->setVisible(false);
        // Free positions are kept as the scene file has them; the shift is added only when an icon
        // takes one, so it is never added twice.
        free.push(first->getPosition());
    }
    for (int i = 1; i < kExtraGameModeCount; ++i) {
        engine::Node* icon = requireChild(row, extraIconName(i));
        if (!icon)
            continue;
        const engine::Vec2 own = icon->getPosition();
        if (!extraModeOn(log, i)) {
            icon->setVisible(false);
            free.push(own);
            continue;
        }
        icon->setVisible(true);
        if (!free.empty()) {
            free.push(own);
            icon->setPosition(free.front() + engine::Vec2{shift, 0});
            free.pop();
        }
    }
    if (!free.empty())
        if (engine::Node* desc = requireChild(row, "text_desc"))
            desc->setPosition(free.front());
}
