/*
 * Plays one tutorial clip and keeps its buttons, thumbnail, progress bar and subtitles in step
 * with it. SetData prepares the clip, the end of the "show" animation starts it, and from then on
 * the player's events set the state while a timer reads the position. When the clip must be
 * restored after a stay in the background, the actions wait in a queue, and playing and paused
 * events release them one by one. Closing runs an animation first, whose end hides the popup and
 * ends the tutorial step.
 */
#include "game/screens/tutorial/LayerTutorialVideo.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/managers/TutorialManager.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/LoadingBar.h"

#include <algorithm>

REGISTER_SCREEN(LayerTutorialVideo);

namespace {

using engine::ui::Widget;

// Two frames, in which the player's last event arrives.
constexpr float kSettleSeconds = 0.034f;
// A player may correct the length that it reports while the video is this young.
constexpr float kDurationSettledAt = 1;
// More than eleven days of playing without a touch, so in ordinary use the switch to full screen
// does not come from idling.
constexpr float kIdleSecondsToFullScreen = 999999;
constexpr float kFull = 100;
constexpr float kJustBelowFull = 99.9999f;
constexpr int kDisabledOpacity = 90;
constexpr std::string_view kVideoExtension = ".mp4";
constexpr const char* kUpdateTimer = "update_layer";
constexpr const char* kCompletedBlocker = "playbackIsCompleted";

// A clip filmed in the player's language, NAME_kr.mp4 beside NAME.mp4, takes the place of the one named.
std::string clipInLanguage(const std::string& path)
{
    if (!path.ends_with(kVideoExtension))
        return path;
    // The language tag goes between the stem and the extension. If no such file exists, the path
    // that was passed in stays in use.
    const std::string own = path.substr(0, path.size() - kVideoExtension.size()) + "_" +
                            MyApplication::GetAppLangTag() + std::string(kVideoExtension);
    return engine::Files::exists(own) ? own : path;
}

void setUsable(Widget* button, bool usable)
{
    button->setEnabled(usable);
    button->setOpacity(usable ? 255 : kDisabledOpacity);
}

} // namespace

void LayerTutorialVideo::SetupKanvoScene()
{
    // A button named btn_NAME reports its click as NAME, the word that OnBtnClick compares.
    for (const std::string name : {"close", "play", "pause", "replay"})
        bindClick("btn_" + name, name);
    m_BtnClose = find<Widget>("btn_close");
    m_BtnPlay = find<Widget>("btn_play");
    m_BtnPause = find<Widget>("btn_pause");
    find<Widget>("black")->setOnTouch([this](Widget*, engine::ui::TouchPhase phase) { onScreenTouch(phase); });

    m_Thumbnail = find<engine::ui::ImageView>("img_thumbnail");
    createVideoPlayer();
    m_Progress = find<engine::ui::LoadingBar>("progress_time");
    m_Progress->setPercent(0);

    SetAnimationEndCallFunc("show");
    SetAnimationEndCallFunc("close");
}

void LayerTutorialVideo::createVideoPlayer()
{
    m_Player = add<CVideoPlayer>();
    m_Player->setName("video_player");
    // The player takes the place and size of the thumbnail, so that one can stand in for the
    // other. The position goes through world space because the two need not share a parent.
    m_Player->setPosition(toLocal(m_Thumbnail->getWorldPosition()));
    m_Player->setSize(m_Thumbnail->getBoundingBox().size);
    m_Player->setKeepAspectRatioEnabled(false);
    m_Player->setOnEvent([this](engine::ui::VideoPlayer*, CVideoPlayer::Event event) { videoEventCallback(event); });
}

void LayerTutorialVideo::SetData(const ScreenData* data)
{
    // Must come before setSmi() below, which would otherwise hold the new subtitles against the
    // position and index of the last clip.
    resetPlayer();
    m_VideoPath = clipInLanguage(readData(data, "video_path", ""));
    // Without this entry the clip counts as a replay, and OnEnter then lets it be closed from the
    // start.
    m_IsReplay = readData(data, "is_replay", true);
    setText("text_title", uiText(readData(data, "title_key", "")));

    readSubtitles(data);
    setText("text_smi", "");
    // Shows a subtitle that starts at 0 right away, before the clip runs.
    setSmi();
    showThumbnail(true, true);
}

void LayerTutorialVideo::readSubtitles(const ScreenData* data)
{
    m_Subtitles.clear();
    // Reads smi_time_0, smi_time_1 and so on up to the first missing number; entries after a gap
    // are not seen. They have to come in order of time, because setSmi() looks only at the next
    // one.
    for (int n = 0; findData(data, formatText("smi_time_%d", n)); ++n) {
        const std::string key = readData(data, formatText("smi_key_%d", n), "");
        m_Subtitles.push_back(
            {readData(data, formatText("smi_time_%d", n), 0.0f), engine::verify(!key.empty()) ? uiText(key) : ""});
    }
    engine::verify(!m_Subtitles.empty());
}

void LayerTutorialVideo::OnEnter()
{
    SetTouchBlockerVisible(false, "close");
    setUsable(m_BtnClose, m_IsReplay);
    // An earlier return from the background is not one during this video.
    CEnv::getInstance()->isAppEnteredForeground();
    schedule(kUpdateTimer, 0, [this](float dt) { updateLayer(dt); });
    SetTouchBlockerVisible(true, "show");
    Play("show");
}

void LayerTutorialVideo::OnHide()
{
    unschedule(kUpdateTimer);
    // The back key leaves a replay running, which would ask its question of a screen that is gone.
    m_ReservedActions.clear();
    stopAllActions();
    SetTouchBlockerVisible(false, kCompletedBlocker);
    m_Player->stop();
    // Only a replay clears the game's paused flag; during a tutorial step it is left as it stands.
    if (m_IsReplay)
        gameStatus().paused = false;
}

void LayerTutorialVideo::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == "show") {
        SetTouchBlockerVisible(false, "show");
        // Only now does the bar stand at its place in the window.
        m_ProgressRect = find("img_bottom_side")->getWorldBox();
        // The screen may have been hidden while it was still opening, and then the clip must not
        // start.
        if (isVisible())
            playVideo(m_VideoPath);
    } else if (name == "close") {
        closePopup();
    }
}

void LayerTutorialVideo::closePopup()
{
    HidePopup(this, true);
    TutorialManager::PostTutorialStepEndMessage("PLAY_VIDEO");
}

// Puts the still picture in place of the player and sets the screen to stopped with "play" usable.
// Hiding the picture does nothing else, so playVideo() has to bring the player back itself. For
// "a.mp4" the pictures are "a_begin.png" and "a_end.png".
void LayerTutorialVideo::showThumbnail(bool show, bool beginImage)
{
    m_Thumbnail->setVisible(show);
    if (!show)
        return;

    m_Player->setVisible(false);
    setState(PlayerState::Stopped);
    activatePlayButton(true);
    if (engine::verify(m_VideoPath.ends_with(kVideoExtension))) {
        const std::string stem = m_VideoPath.substr(0, m_VideoPath.size() - kVideoExtension.size());
        m_Thumbnail->setPicture(stem + (beginImage ? "_begin.png" : "_end.png")); // not shipped
    }
}

void LayerTutorialVideo::resetPlayer()
{
    // Set directly and not through setState(), so m_LastEventState keeps its value.
    m_PlayerState = PlayerState::Stopped;
    m_Duration = m_Position = m_PreviousPosition = m_IdleTime = 0;
    m_NextSubtitle = 0;
    m_Progress->setPercent(0);
}

void LayerTutorialVideo::playVideo(const std::string& path)
{
    showThumbnail(false, false);
    m_Player->setVisible(true);
    m_Player->setFileName(path);
    m_Player->play();
}

void LayerTutorialVideo::lazyPlayVideo(const std::string& path)
{
    // Holds its own copy of the path, so a change of m_VideoPath during the delay does not reach
    // it.
    const auto restart = [this, path] {
        resetPlayer();
        playVideo(path);
    };
    CallFuncAfterDelay(restart, kSettleSeconds);
}

void LayerTutorialVideo::activatePlayButton(bool on)
{
    // Exactly one of the two buttons is usable at a time.
    setUsable(m_BtnPlay, on);
    setUsable(m_BtnPause, !on);
}

void LayerTutorialVideo::updateLayer(float dt)
{
    // Comes before the test of the state, because a paused or stopped clip has to be dealt with
    // after a stay in the background too.
    checkAppEnteringForeground();
    if (m_PlayerState != PlayerState::Playing)
        return;

    updateProgress();
    // Idle time adds up only outside full screen, since the second half of the condition is
    // skipped there.
    if (!m_Player->isFullScreenEnabled() && (m_IdleTime += dt) > kIdleSecondsToFullScreen) {
        m_Player->setFullScreenEnabled(true);
        m_IdleTime = 0;
    }
    setSmi();
}

void LayerTutorialVideo::updateProgress()
{
    if (m_Duration <= 0 || m_Position < kDurationSettledAt)
        m_Duration = m_Player->getDuration();
    m_PreviousPosition = std::exchange(m_Position, m_Player->getCurrentPosition());
    // A clip that is being restored starts from its beginning again, so the place to return to is
    // frozen until that is done.
    if (!m_IsBackFromBackground)
        m_ResumePosition = m_Position;
    // The bar only moves forward: 10 seconds into a clip of 40 it stands at 25. A length of 0
    // fails the first test, which also keeps it out of the division.
    if (m_Position < m_Duration && m_Position > m_PreviousPosition)
        m_Progress->setPercent(m_Position / m_Duration * kFull);
}

void LayerTutorialVideo::setSmi()
{
    // Takes at most one subtitle a call, so after a jump ahead the text catches up over the next
    // updates. The index goes back only in resetPlayer().
    if (m_NextSubtitle < std::ssize(m_Subtitles) && m_Position >= m_Subtitles[m_NextSubtitle].startTime)
        setText("text_smi", m_Subtitles[m_NextSubtitle++].text);
}

void LayerTutorialVideo::onScreenTouch(engine::ui::TouchPhase phase)
{
    if (phase != engine::ui::TouchPhase::Cancelled)
        m_IdleTime = 0;
}

float LayerTutorialVideo::getPercentageOfProgressBarFromTouchPoint(engine::Vec2 point) const
{
    // On a bar that starts at 100 and is 400 wide, a touch at 200 gives 25. A touch left of the
    // bar gives 0, and one to its right gives just under 100.
    const float percent = (point.x - m_ProgressRect.minX()) / m_ProgressRect.size.width * kFull;
    return percent > kFull ? kJustBelowFull : std::max(percent, 0.0f);
}

void LayerTutorialVideo::videoEventCallback(CVideoPlayer::Event event)
{
    using enum CVideoPlayer::Event;
    switch (event) {
    case Playing: onPlaying(); break;
    case Paused: onPaused(); break;
    case Stopped:
        setState(PlayerState::Stopped);
        activatePlayButton(true);
        break;
    case Completed: onCompleted(); break;
    }
}

void LayerTutorialVideo::onPlaying()
{
    setState(PlayerState::Playing);
    activatePlayButton(false);
    // With actions waiting, this event is the signal for the next of them. One that finds the
    // queue empty ends the restoring, and updateProgress() follows the position again.
    if (isReservedActionExist())
        doFirstReservedAction();
    else
        m_IsBackFromBackground = false;
}

void LayerTutorialVideo::onPaused()
{
    setState(PlayerState::Paused);
    if (isReservedActionExist()) {
        // A pause in full screen is taken as a wish to leave it, so the clip goes on in the
        // window. The flag is read and cleared in one go, which keeps a pause that belongs to the
        // restoring from being taken that way.
        doFirstReservedAction();
    } else if (!std::exchange(m_IsBackFromBackground, false) && m_Player->isFullScreenEnabled()) {
        m_Player->setFullScreenEnabled(false);
        m_Player->resume();
    } else {
        activatePlayButton(true);
    }
}

void LayerTutorialVideo::onCompleted()
{
    // Keeps touches out for the short time until playbackIsCompleted() asks its question.
    SetTouchBlockerVisible(true, kCompletedBlocker);
    setState(PlayerState::Completed);
    m_Position = m_Duration;
    showThumbnail(true, false);
    CallFuncAfterDelay([this] { playbackIsCompleted(); }, kSettleSeconds);
}

void LayerTutorialVideo::playbackIsCompleted()
{
    SetTouchBlockerVisible(false, kCompletedBlocker);
    // From here on the clip has been watched, so it can be closed in a tutorial step as well.
    setUsable(m_BtnClose, true);
    LayerManager::ShowPopup(
        "do_you_want_to_go_next_tutorial", [this] { goNextTutorial(); }, [this] { replayVideo(); }, "NEXT_TUTORIAL",
        "REPLAY_VIDEO");
}

bool LayerTutorialVideo::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    debugLog(DebugLogType::Info, SubDebugLogType::OUT_GAME, "LayerTutorialVideo::OnBtnClick(%s)", name.c_str());
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;

    if (name == "play")
        onButtonPlay();
    else if (name == "pause")
        onButtonPause();
    else if (name == "replay")
        onButtonReplay();
    else if (name == "close")
        onButtonClose();
    return false;
}

void LayerTutorialVideo::onButtonPlay()
{
    activatePlayButton(false);
    // A paused clip goes on from its place; from any other state the file is loaded anew.
    if (m_PlayerState == PlayerState::Paused)
        m_Player->resume();
    else
        playVideo(m_VideoPath);
}

void LayerTutorialVideo::onButtonPause()
{
    activatePlayButton(true);
    m_Player->pause();
}

void LayerTutorialVideo::onButtonClose()
{
    m_Player->stop();
    m_Player->setVisible(false);
    // Stops a second press while the closing animation runs. OnEnter lifts it when the screen is
    // shown again.
    SetTouchBlockerVisible(true, "close");
    Play("close");
}

// A player may lose its picture in the background, so it is started afresh and brought back to where it was.
void LayerTutorialVideo::checkAppEnteringForeground()
{
    if (!CEnv::getInstance()->isAppEnteredForeground())
        return;

    m_Player->stop();
    // A clip that was neither playing nor paused has no place to return to, so a still picture is
    // enough.
    if (m_LastEventState != PlayerState::Playing && m_LastEventState != PlayerState::Paused) {
        showThumbnail(true, m_Progress->getPercent() < kFull);
        return;
    }

    using enum ActionUnit::Kind;
    m_IsBackFromBackground = true;
    // Play is carried out first, Seek waits for the event that follows it, and Pause for the one
    // after that, so a paused clip ends up paused at its old place. The assignment drops whatever
    // was still queued.
    m_ReservedActions = {{.kind = Play, .fileName = m_VideoPath}, {.kind = Seek, .time = m_ResumePosition}};
    if (m_LastEventState == PlayerState::Paused)
        m_ReservedActions.push_back({.kind = Pause});
    doFirstReservedAction();
}

void LayerTutorialVideo::doFirstReservedAction()
{
    if (!isReservedActionExist())
        return;
    lazyDoAction(m_ReservedActions.front());
    m_ReservedActions.pop_front();
}

void LayerTutorialVideo::lazyDoAction(const ActionUnit& unit)
{
    // The action is captured by copy, because the caller removes it from the queue before the
    // delay is over.
    CallFuncAfterDelay([this, unit] { procAction(unit); }, kSettleSeconds);
}

void LayerTutorialVideo::procAction(const ActionUnit& unit)
{
    switch (unit.kind) {
    case ActionUnit::Kind::Play: playVideo(unit.fileName); break;
    case ActionUnit::Kind::Pause: m_Player->pause(); break;
    case ActionUnit::Kind::Resume: m_Player->resume(); break;
    case ActionUnit::Kind::Stop: m_Player->stop(); break;
    case ActionUnit::Kind::Seek: m_Player->seekTo(unit.time); break;
    }
}
