#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Plays MP3 files, each playing under an id of its own. Until openDevice() succeeds everything works the same but is
// silent, and a sound ends when its length has passed in frame time.
class Audio {
public:
    enum class State { Stopped, Playing, Paused };
    using FinishCallback = std::function<void(int id, const std::string& file)>;

    static constexpr int kInvalidId = -1;

    static bool openDevice();
    static void closeDevice();
    // Called by the frame loop; finish callbacks run in here.
    static void update(float dt);

    // Answers kInvalidId for a missing file (reported once) or when every voice is busy.
    static int play(std::string_view file, bool loop = false, float volume = 1.0f);
    static void preload(std::string_view file);
    static void uncache(std::string_view file);
    static void uncacheAll();

    static void stop(int id);
    static void pause(int id);
    static void resume(int id);
    static void stopAll();
    static void pauseAll();
    static void resumeAll();

    // Volumes run from 0 to 1; an unknown id has volume 0.
    static void setVolume(int id, float volume);
    static float volume(int id);
    static State state(int id);
    // Called only at a natural end, never after stop().
    static void setFinishCallback(int id, FinishCallback callback);

    // For tests: the ids that play a file whose name ends like this, and how often such a file was started.
    static int playingId(std::string_view nameEnding);
    static int timesStarted(std::string_view nameEnding);
};

} // namespace engine
