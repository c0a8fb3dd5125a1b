#pragma once

#include "game/screens/lobby/LobbyPopup.h"

#include <array>

class DataQuest;

// The two lines of rewards, each a quest of its own.
enum class BattlePassType : int { Basic = 0, Premium = 1 };

// The season's battle pass: a ladder of steps that survived waves climb, with a reward on each of two lines. A tap
// claims a reward that waits, and shows what any other one holds.
class LayerBattlePass : public LobbyPopup {
public:
    LayerBattlePass() : LobbyPopup("out_game/battle_pass.csb") {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnResume() override {}
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }
    // The screen has a back button of its own.
    bool GetVisibleBackBtn() const override { return false; }

private:
    static constexpr int kLineCount = 2;

    struct RewardButtonUi {
        std::shared_ptr<DataQuest> stepRecord; // empty where the line is shorter than the ladder
        engine::Node* button = nullptr;
        engine::Node* background = nullptr;
    };

    struct LineItemUi {
        engine::Node* item = nullptr;
        std::array<RewardButtonUi, kLineCount> buttons;
    };

    void bindButtons();
    void takeRowTemplate();
    void addRow(int step, bool isLast);
    RewardButtonUi bindReward(const engine::Node* item, BattlePassType line, int step);

    void initUi();
    void updateTopInfo(int waves);
    void updatePerSeconds();
    int countReachedSteps(int waves) const;
    void showLadder(int reachedCount);
    void showLine(BattlePassType line);
    void scrollToNextReward();

    void onButtonGetReward(BattlePassType line, int step);
    void showRewardTooltip(BattlePassType line, const RewardButtonUi& reward);

    engine::ui::ListView* m_list = nullptr;
    std::vector<LineItemUi> m_rows; // by step
    bool m_firstLayoutPending = false;
    // A line has one mark, which moves to the reward that waits.
    std::array<engine::Ref<engine::Node>, kLineCount> m_claimMarks;
    engine::Vec2 m_markPosition;
};
