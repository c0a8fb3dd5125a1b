/*
 * Plays a video inside a widget: update advances a clock, and draw asks the decoder for the
 * picture due at that time. The open decoder marks a loaded video; without one, seeking, resuming,
 * stopping and drawing do nothing. State changes are reported through post.
 */
#include "platform/engine/ui/VideoPlayer.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/MainThread.h"
#include "platform/engine/render/Image.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>

namespace engine::ui {

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::play()
{
    decoder_ = VideoDecoder::open(fileName_);
    if (!decoder_)
        reportMissing("video", fileName_);
    picture_.frame = {};
    seconds_ = 0;
    playing_ = decoder_ != nullptr;
    // A file that cannot be opened counts as completed, so a listener waiting for the end still
    // hears of it.
    post(playing_ ? Event::Playing : Event::Completed);
}

void VideoPlayer::pause()
{
    if (std::exchange(playing_, false))
        post(Event::Paused);
}

void VideoPlayer::resume()
{
    if (!playing_)
        seekTo(seconds_);
}

void VideoPlayer::stop()
{
    if (!decoder_)
        return;
    decoder_.reset();
    playing_ = false;
    seconds_ = 0;
    post(Event::Stopped);
}

void VideoPlayer::seekTo(float seconds)
{
    if (!decoder_)
        return;
    seconds_ = std::clamp(seconds, 0.f, getDuration());
    playing_ = true;
    post(Event::Playing);
}

float VideoPlayer::getDuration() const
{
    return decoder_ ? float(decoder_->duration()) : 0;
}

void VideoPlayer::onEnter()
{
    Widget::onEnter();
    scheduleUpdate();
}

void VideoPlayer::update(float dt)
{
    if (!playing_)
        return;
    // The minimum yields the duration itself at the end, so the exact comparison below holds. The
    // decoder stays open, which keeps the last picture on show.
    seconds_ = std::min(seconds_ + dt, getDuration());
    if (seconds_ == getDuration()) {
        playing_ = false;
        post(Event::Completed);
    }
}

// A player that has left the scene reports nothing: the screen that listened to it may be gone.
void VideoPlayer::post(Event event)
{
    // The Ref keeps the player alive until the posted call has run.
    MainThread::post([self = Ref<VideoPlayer>(this), event] {
        if (const Callback callback = self->onEvent_; callback && self->isRunning())
            callback(self, event);
    });
}

// Decoding waits for drawing, so a run with no window does not pay for it.
void VideoPlayer::draw(Renderer& renderer, const DrawState& state)
{
    if (!decoder_)
        return;
    // The frame is rebuilt only when showAt answers true; otherwise the previous one is drawn
    // again.
    if (decoder_->showAt(seconds_)) {
        Image image(decoder_->width(), decoder_->height());
        std::memcpy(static_cast<void*>(image.pixels.data()), decoder_->pixels().data(), decoder_->pixels().size());
        picture_.frame = SpriteFrame::fromPixels(std::move(image));
    }
    const Rect box = fullScreen_ ? Rect({}, Engine::get().getSceneSize()) : getLocalBox();
    // Full screen drops the widget's own transform but keeps its tint, so fades still apply.
    const DrawState own = fullScreen_ ? DrawState{{}, state.tint} : state;
    // Until the first picture arrives only this black box shows, since play clears the frame.
    renderer.fillRect(box, colors::kBlack, own);
    picture_.draw(renderer, box, own);
}

} // namespace engine::ui
