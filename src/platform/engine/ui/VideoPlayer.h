#pragma once

#include "platform/engine/ui/Picture.h"
#include "platform/engine/ui/Widget.h"

#include <memory>

namespace engine {
class VideoDecoder;
}

namespace engine::ui {

// Shows a video file, without sound. Events come on a later frame, never inside the call. A file that cannot be played
// reports Completed, so that nobody waits for it for ever.
class VideoPlayer : public Widget {
public:
    enum class Event : int { Playing = 0, Paused = 1, Stopped = 2, Completed = 3 };
    using Callback = std::function<void(VideoPlayer* sender, Event event)>;

    VideoPlayer();
    ~VideoPlayer() override;

    void setOnEvent(Callback callback) { onEvent_ = std::move(callback); }
    const std::string& getFileName() const { return fileName_; }
    void setFileName(std::string_view fileName) { fileName_ = fileName; }

    // Opens the file and plays it from its start.
    void play();
    void pause();
    void resume();
    void stop();
    // Goes on playing from there, and reports Playing.
    void seekTo(float seconds);
    bool isPlaying() const { return playing_; }
    // Seconds; 0 while no file is open.
    float getDuration() const;
    float getCurrentPosition() const { return seconds_; }

    void setKeepAspectRatioEnabled(bool keeps) { picture_.keepsAspect = keeps; }
    bool isFullScreenEnabled() const { return fullScreen_; }
    void setFullScreenEnabled(bool fullScreen) { fullScreen_ = fullScreen; }

    void onEnter() override;
    void update(float dt) override;

protected:
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    void post(Event event);

    std::string fileName_;
    std::unique_ptr<VideoDecoder> decoder_;
    Picture picture_;
    Callback onEvent_;
    float seconds_ = 0;
    bool playing_ = false;
    bool fullScreen_ = false;
};

} // namespace engine::ui
