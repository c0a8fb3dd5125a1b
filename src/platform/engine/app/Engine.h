#pragma once

#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class ActionRunner;
class Application;
class Input;
class Renderer;
class Scene;
class Scheduler;
class Texture;
struct Image;

// How the design size meets the window's shape. The last two keep one side and make the other follow the window.
enum class FitPolicy : int { ExactFit = 0, NoBorder = 1, ShowAll = 2, FixedHeight = 3, FixedWidth = 4 };

// Runs the game frame by frame: it owns the running scene, the scheduler, input and the window. It needs no set-up
// and no display: a test just calls replaceScene and step. Main thread only.
class Engine {
public:
    static Engine& get();

    Scheduler& scheduler();
    ActionRunner& actions();
    Input& input();

    // --- Scenes. The new one takes over after this frame's (or else the next frame's) actions and timers.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;

    // --- Sizes
    // Fixes the scene size for the window's present shape; a window resized later shows the same scene, with bars.
    void setDesignSize(Size design, FitPolicy policy);
    // The size of a scene in design points; 720 x 1280 until set.
    Size getSceneSize() const;
    // The part of the scene that the window shows: all of it, except under NoBorder.
    Rect getVisibleRect() const;
    // The window in pixels. Setting it is for runs with no window on screen, before anything is drawn.
    Size getFrameSize() const;
    void setFrameSize(Size pixels);

    // --- Time
    float getFrameInterval() const;
    void setFrameInterval(float seconds);
    float getDeltaTime() const;
    std::uint64_t getFrameCount() const;
    // While not animating, frames run only the tasks posted to MainThread.
    void setAnimating(bool animating);
    bool isAnimating() const;

    void setShowsFrameRate(bool shows);
    bool showsFrameRate() const;
    void setKeepScreenOn(bool keepOn);
    void setWindowTitle(const std::string& title);

    // --- A whole run on the desktop: opens the window, launches, and loops until the player quits or the game stops.
    // False when the window or the launch failed.
    bool run(Application& application, const std::string& title);
    // Whether the player has asked to leave (quitApplication).
    bool isQuitting() const;

    // --- The same run in pieces, for a caller with a loop of its own
    bool launch(Application& application);
    // One frame without its drawing: posted tasks, actions, timers, scene replacement, release pool.
    void step(float dt);
    // Draws the scene as it stands; off screen when no window is open.
    void draw();
    Image captureFrame();
    // Of the last draw.
    int getDrawCallCount() const;
    void enterBackground();
    void enterForeground();
    bool isInBackground() const;
    // Runs the background steps and waits up to five seconds for queued writes.
    void shutDown();
    // Drops the scene and every timer, for a test that wants a clean slate.
    void reset();

    // Makes the graphics context on first use.
    Renderer& renderer();

private:
    struct State;

    Engine();
    ~Engine();
    void render(Texture* target);
    void switchScene();
    void endScene();
    void loop();

    std::unique_ptr<State> state_;
};

} // namespace engine
