#pragma once

#include "game/screens/tutorial/CVideoPlayer.h"
#include "game/shell/LayerBase.h"

#include <deque>

// Plays a tutorial's video with a title, timed subtitles and a progress bar. In a tutorial it can be closed only once
// it has been watched; closing it ends the step. After a stay in the background the video goes on where it was.
class LayerTutorialVideo : public LayerBase {
public:
    struct SmiData {
        float startTime = 0;
        std::string text;
    };

    // Something for the player to do once it has reported the action before.
    struct ActionUnit {
        enum class Kind { Play = 0, Pause = 1, Resume = 2, Stop = 3, Seek = 4 };

        Kind kind = Kind::Play;
        float time = 0;
        std::string fileName = {};
    };

    LayerTutorialVideo() : LayerBase("tutorial/tuto_video_player.csb", {.tutorialInput = true}) {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;
    void OnAniEnded(const std::string& name) override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    bool HandleMessage(const MessagePtr&) override { return false; }

    void closePopup();
    static bool isPlayerLocked() { return false; }
    bool isReservedActionExist() const { return !m_ReservedActions.empty(); }
    // The points are in window space.
    bool isProgressBarTouched(engine::Vec2 point) const { return m_ProgressRect.contains(point); }
    float getPercentageOfProgressBarFromTouchPoint(engine::Vec2 point) const;

private:
    enum class PlayerState { Stopped = 0, Playing = 1, Paused = 2, Completed = 3 };

    void createVideoPlayer();
    void readSubtitles(const ScreenData* data);
    void showThumbnail(bool show, bool beginImage);
    void resetPlayer();
    void playVideo(const std::string& path);
    void lazyPlayVideo(const std::string& path);
    void activatePlayButton(bool on);
    void setState(PlayerState state) { m_PlayerState = m_LastEventState = state; }

    void updateLayer(float dt);
    void updateProgress();
    void setSmi();
    void onScreenTouch(engine::ui::TouchPhase phase);

    void videoEventCallback(CVideoPlayer::Event event);
    void onPlaying();
    void onPaused();
    void onCompleted();
    void playbackIsCompleted();
    void goNextTutorial() { onButtonClose(); }
    void replayVideo() { lazyPlayVideo(m_VideoPath); }

    void onButtonPlay();
    void onButtonPause();
    void onButtonReplay() { lazyPlayVideo(m_VideoPath); }
    void onButtonClose();

    void checkAppEnteringForeground();
    void doFirstReservedAction();
    void lazyDoAction(const ActionUnit& unit);
    void procAction(const ActionUnit& unit);

    engine::ui::Widget* m_BtnPlay = nullptr;
    engine::ui::Widget* m_BtnPause = nullptr;
    engine::ui::Widget* m_BtnClose = nullptr;
    engine::ui::ImageView* m_Thumbnail = nullptr;
    engine::ui::LoadingBar* m_Progress = nullptr;
    CVideoPlayer* m_Player = nullptr;

    std::string m_VideoPath;
    bool m_IsReplay = true;
    PlayerState m_PlayerState = PlayerState::Stopped;
    PlayerState m_LastEventState = PlayerState::Stopped;
    float m_Duration = 0;
    float m_Position = 0;
    float m_PreviousPosition = 0;
    float m_ResumePosition = 0;
    bool m_IsBackFromBackground = false;
    float m_IdleTime = 0;
    std::deque<SmiData> m_Subtitles;
    int m_NextSubtitle = 0;
    std::deque<ActionUnit> m_ReservedActions;
    engine::Rect m_ProgressRect;
};
