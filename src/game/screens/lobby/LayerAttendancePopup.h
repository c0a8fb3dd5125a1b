#pragma once

#include "game/screens/lobby/LobbyPopup.h"

class DataAttendanceReward;

// The attendance calendar: a cycle of rewards, of which the player may take the next one once a calendar day. Missed
// days neither reset the cycle nor skip a reward.
class LayerAttendancePopup : public LobbyPopup {
public:
    LayerAttendancePopup() : LobbyPopup("out_game/attendance_reward.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;
    void onButtonClose() override;

private:
    struct AttendItemUi {
        engine::Node* button;
        std::shared_ptr<DataAttendanceReward> reward;
    };

    static constexpr int kNoDay = 0;

    void onButtonGetReward(int day);
    void showDays(int selectedDay);
    void startRewardEffect();
    void stopRewardEffect();

    std::vector<AttendItemUi> m_days; // day 1 first
    engine::Node* m_rewardEffect = nullptr;
    int m_claimableDay = kNoDay;
};
