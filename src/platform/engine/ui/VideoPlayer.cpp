#include "platform/engine/ui/VideoPlayer.h"

#include "platform/engine/app/Engine.h"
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
    _decoder = VideoDecoder::open(_fileName);
    _picture.frame = {};
    _seconds = 0;
    _playing = _decoder != nullptr;
    post(_playing ? Event::Playing : Event::Completed);
}

void VideoPlayer::pause()
{
    if (std::exchange(_playing, false))
        post(Event::Paused);
}

void VideoPlayer::resume()
{
    if (!_playing)
        seekTo(_seconds);
}

void VideoPlayer::stop()
{
    if (!_decoder)
        return;
    _decoder.reset();
    _playing = false;
    _seconds = 0;
    post(Event::Stopped);
}

void VideoPlayer::seekTo(float seconds)
{
    if (!_decoder)
        return;
    _seconds = std::clamp(seconds, 0.f, getDuration());
    _playing = true;
    post(Event::Playing);
}

float VideoPlayer::getDuration() const
{
    return _decoder ? float(_decoder->duration()) : 0;
}

void VideoPlayer::onEnter()
{
    Widget::onEnter();
    scheduleUpdate();
}

void VideoPlayer::update(float dt)
{
    if (!_playing)
        return;
    _seconds = std::min(_seconds + dt, getDuration());
    if (_seconds == getDuration()) {
        _playing = false;
        post(Event::Completed);
    }
}

// A player that has left the scene reports nothing: the screen that listened to it may be gone.
void VideoPlayer::post(Event event)
{
    MainThread::post([self = Ref<VideoPlayer>(this), event] {
        if (const Callback callback = self->_onEvent; callback && self->isRunning())
            callback(self, event);
    });
}

// Decoding waits for drawing, so a run with no window does not pay for it.
void VideoPlayer::draw(Renderer& renderer, const DrawState& state)
{
    if (!_decoder)
        return;
    if (_decoder->showAt(_seconds)) {
        Image image(_decoder->width(), _decoder->height());
        std::memcpy(static_cast<void*>(image.pixels.data()), _decoder->pixels().data(), _decoder->pixels().size());
        _picture.frame = SpriteFrame::fromPixels(std::move(image));
    }
    const Rect box = _fullScreen ? Rect({}, Engine::get().getSceneSize()) : getLocalBox();
    const DrawState own = _fullScreen ? DrawState{{}, state.tint} : state;
    renderer.fillRect(box, colors::kBlack, own);
    _picture.draw(renderer, box, own);
}

} // namespace engine::ui
