#pragma once

#include "game/reserve/BattleLogPlan.h"
#include "game/shell/LayerBase.h"

#include <deque>
#include <memory>

namespace engine::ui {
class ListView;
class Widget;
} // namespace engine::ui
class UiTextMultiColor;

// The statistics of the game that the current rule holds: a summary of the stage, its extra modes, the phase reached,
// kills, score and booty, above a list of lines phase by phase, the end of the game and the bonus of the extra modes.
// It reads them once, when it is built, so it must be made while that game's rule still exists.
class LayerBattleLog : public LayerBase {
public:
    LayerBattleLog() : LayerBase("out_game/battle_log.csb") {}

    void SetupKanvoScene() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void autoUpdate(float /*dt*/) override {}
    bool HandleMessage(const MessagePtr& message) override { return LayerBase::HandleMessage(message); }
    void OnResume() override {}
    void OnEnter() override;

    void initListview();
    void onButtonClose();
    void closePopup();

private:
    // The rows of the list that serve as templates, by their position in the scene file.
    enum Template : int {
        ROW_PHASE_TITLE,
        ROW_SCORE,
        ROW_SKILL,
        ROW_RESULT,
        ROW_EXTRA_MODE,
        ROW_BOOTY,
        kTemplateCount
    };
    static constexpr int kTemplatePositions[kTemplateCount] = {0, 1, 4, 7, 8, 9};

    struct Texts;

    void fillSummary(const GameRuleBase& rule);
    void fillLine(engine::ui::Widget* row, LogLineType kind, int group, int skillNumber, const GameRuleBase& rule,
                  const Texts& texts);
    void fillObjective(engine::ui::Widget* row, const std::string& title, bool success, int score, const Texts& texts);
    void fillSkill(engine::ui::Widget* row, const GameRuleBase::SkillLearnData& entry);
    void placeExtraModeIcons(engine::ui::Widget* row, const GameRuleBase::BattleLog& log);
    void setMultiColor(engine::Node* row, std::string_view name, const std::string& markup);
    static void showEquipment(const engine::Node* parent, const GameRuleBase& rule);
    static bool extraModeOn(const GameRuleBase::BattleLog& log, int mode);
    static Template templateOf(LogLineType kind);

    engine::ui::ListView* m_listView = nullptr;
    std::deque<std::shared_ptr<UiTextMultiColor>> m_multiColorTexts;
};
