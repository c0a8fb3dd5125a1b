/*
 * Runs the game: opens the window, launches the application, then repeats events, step and draw
 * until a stop is asked for, and lets pending writes finish. A step runs the work queued for the
 * main thread, the audio and the scheduler, and only then switches to a scene that replaceScene
 * has queued. Drawing puts the scene and then the overlay on the window, or on a texture when
 * nothing is on screen. All of this shares one State, whose RunState part goes back to its
 * defaults on reset, while the window and the renderer are kept.
 */
#include "platform/engine/app/Engine.h"

#include "platform/engine/actions/ActionRunner.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/app/Application.h"
#include "platform/engine/app/FrameRateDisplay.h"
#include "platform/engine/app/SceneCurtain.h"
#include "platform/engine/app/Viewport.h"
#include "platform/engine/app/Window.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/MainThread.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Texture.h"

#include <chrono>
#include <limits>
#include <thread>

namespace engine {

namespace {

using namespace std::chrono_literals;
using RealClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<float>;

constexpr Size kDefaultSize{720, 1280};
// After a stall the game goes on from where it was, rather than leaping ahead.
constexpr float kLongestFrame = 0.2f;
// The longest that shutDown waits for the application to finish writing.
constexpr auto kWriteTimeout = 5s;
constexpr auto kWritePollInterval = 2ms;

// What a reset puts back.
struct RunState {
    Size sceneSize = kDefaultSize;
    Size offScreenSize = kDefaultSize;
    FitPolicy policy = FitPolicy::ShowAll;
    float frameInterval = 1.0f / 60;
    bool animating = true;
    bool inBackground = false;
    Application* application = nullptr;
};

} // namespace

struct Engine::State : RunState {
    Scheduler scheduler;
    ActionRunner actions;
    Input input;

    Ref<Scene> scene;
    // Waits here until the scheduler has ticked, so no callback loses its scene halfway through.
    Ref<Scene> nextScene;
    // Drawn over every scene.
    Ref<Node> overlay;
    // Also a child of the overlay; being set is what showsFrameRate reports.
    Ref<Node> frameRate;

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    Ref<Texture> offScreenTarget;

    float deltaTime = 0;
    std::uint64_t frameCount = 0;
    int drawCalls = 0;

    bool isOnScreen() const { return window && window->isOnScreen(); }
    // The size given to setFrameSize counts only while no window is on screen.
    Size frameSize() const { return isOnScreen() ? window->getPixelSize() : offScreenSize; }
    Viewport viewport() const { return {sceneSize, policy, frameSize()}; }

    Texture* offScreen()
    {
        // Made anew when the frame size has changed, so a texture returned earlier may be gone
        // after a resize.
        if (!offScreenTarget || offScreenTarget->getSize() != frameSize())
            offScreenTarget = Texture::makeTarget(frameSize());
        return offScreenTarget;
    }

    void addToOverlay(Node* node)
    {
        if (!overlay) {
            overlay = make<Node>();
            // The overlay has no parent that would enter it, so this is done by hand, before the
            // first child is added.
            overlay->onEnter();
        }
        overlay->addChild(node);
    }

    // Actions run as the first per-frame callback, so a timer that one of them sets waits for the next frame too.
    void scheduleActions()
    {
        // The lowest int puts actions ahead of other priorities. Clearing the scheduler removes
        // this callback too, so reset has to call this again.
        scheduler.scheduleUpdate(&actions, std::numeric_limits<int>::min(), [this](float dt) { actions.tick(dt); });
    }
};

// Never destroyed: nodes that singletons hold may die after main has returned.
Engine& Engine::get()
{
    static auto* engine = new Engine;
    return *engine;
}

Engine::Engine() : state_(std::make_unique<State>())
{
    state_->scheduleActions();
}

Engine::~Engine() = default;

Scheduler& Engine::scheduler()
{
    return state_->scheduler;
}
ActionRunner& Engine::actions()
{
    return state_->actions;
}
Input& Engine::input()
{
    return state_->input;
}
Scene* Engine::getRunningScene() const
{
    return state_->scene;
}
Size Engine::getSceneSize() const
{
    return state_->sceneSize;
}
Rect Engine::getVisibleRect() const
{
    return state_->viewport().visible;
}
Size Engine::getFrameSize() const
{
    return state_->frameSize();
}
void Engine::setFrameSize(Size pixels)
{
    state_->offScreenSize = pixels;
}
float Engine::getFrameInterval() const
{
    return state_->frameInterval;
}
void Engine::setFrameInterval(float seconds)
{
    state_->frameInterval = seconds;
}
float Engine::getDeltaTime() const
{
    return state_->deltaTime;
}
std::uint64_t Engine::getFrameCount() const
{
    return state_->frameCount;
}
void Engine::setAnimating(bool animating)
{
    state_->animating = animating;
}
bool Engine::isAnimating() const
{
    return state_->animating;
}
bool Engine::showsFrameRate() const
{
    return state_->frameRate != nullptr;
}
int Engine::getDrawCallCount() const
{
    return state_->drawCalls;
}
bool Engine::isInBackground() const
{
    return state_->inBackground;
}

void Engine::setDesignSize(Size design, FitPolicy policy)
{
    state_->policy = policy;
    // Worked out from the frame size of this moment, so off screen call setFrameSize first. A
    // later resize changes the viewport but not this size.
    state_->sceneSize = fitSceneSize(design, policy, getFrameSize());
}

void Engine::setShowsFrameRate(bool shows)
{
    if (shows == showsFrameRate())
        return;
    if (shows)
        state_->addToOverlay(state_->frameRate = make<FrameRateDisplay>());
    else
        std::exchange(state_->frameRate, nullptr)->removeFromParent();
}

void Engine::setKeepScreenOn(bool keepOn)
{
    // Without a window on screen the request is dropped, not remembered for later.
    if (state_->isOnScreen())
        state_->window->setKeepScreenOn(keepOn);
}

void Engine::setWindowTitle(const std::string& title)
{
    if (state_->isOnScreen())
        state_->window->setTitle(title);
}

// Only queues the scene. A second call before the switch replaces the first, whose scene is then
// never entered.
void Engine::replaceScene(Scene* scene)
{
    if (verify(scene))
        state_->nextScene = scene;
}

void Engine::switchScene()
{
    // Taken into a local first, so that a replaceScene made from onExit or onEnter is kept for the
    // next step.
    const Ref<Scene> next = std::move(state_->nextScene);
    if (!next || next == state_->scene)
        return;
    // The curtain is built from the old scene, so this must come before endScene lets go of it.
    if (state_->scene && next->getEntrance() != Transition::Cut)
        state_->addToOverlay(make<SceneCurtain>(*state_->scene, next->getEntrance(), next->getEntranceDuration()));
    endScene();
    // Set before onEnter, so that getRunningScene already gives the new scene there.
    state_->scene = next;
    next->onEnter();
    next->onEnterFinished();
}

void Engine::endScene()
{
    if (!state_->scene)
        return;
    // Touches and focus are given up while the scene is still entered, before its nodes exit and
    // are cleaned up.
    input().cancelTouches();
    input().setFocus(nullptr);
    state_->scene->onExit();
    state_->scene->cleanUp();
    state_->scene.reset();
}

// While not animating, queued main-thread work and audio go on, but the scheduler, the frame count
// and scene changes wait. The release pool is drained last, when no callback of this step is still
// running.
void Engine::step(float dt)
{
    state_->deltaTime = dt;
    MainThread::drain();
    Audio::update(dt);
    if (state_->animating) {
        ++state_->frameCount;
        scheduler().tick(dt);
        switchScene();
    }
    drainReleasePool();
}

Renderer& Engine::renderer()
{
    // When run has opened no window, the first use opens one off screen. The window always comes
    // before the renderer.
    if (!state_->window && !(state_->window = Window::openOffScreen()))
        stopApplication("cannot draw: " + Window::lastError());
    if (!state_->renderer)
        state_->renderer = std::make_unique<Renderer>();
    return *state_->renderer;
}

// A null target means the window.
void Engine::render(Texture* target)
{
    const Viewport viewport = state_->viewport();
    Renderer& out = renderer();
    out.begin(target, viewport.pixels, viewport.visible);
    out.clear(colors::kBlack);
    if (state_->scene)
        state_->scene->render(out, {});
    if (state_->overlay)
        state_->overlay->render(out, {});
    out.end();
    state_->drawCalls = out.getDrawCallCount();
}

void Engine::draw()
{
    render(state_->isOnScreen() ? nullptr : state_->offScreen());
    if (state_->isOnScreen())
        state_->window->present();
}

// Draws the frame once more into the off-screen texture, even when a window is showing, so
// getDrawCallCount then tells of this drawing. The description stays valid because the second
// offScreen call returns the same texture as long as the frame size is unchanged.
Image Engine::captureFrame()
{
    const Texture::Description& target = state_->offScreen()->describe();
    render(state_->offScreen());
    return renderer().readPixels(target.width, target.height);
}

bool Engine::run(Application& application, const std::string& title)
{
    state_->window = Window::open(title);
    if (!state_->window) {
        stopApplication("cannot open a window: " + Window::lastError());
        return false;
    }
    // A failed launch skips both the loop and shutDown, so the application gets no background
    // call.
    if (!launch(application))
        return false;
    loop();
    shutDown();
    return true;
}

bool Engine::isQuitting() const
{
    return stopState() == StopState::Quit;
}

bool Engine::launch(Application& application)
{
    // Set only after onLaunch has succeeded; until then background and foreground changes do not
    // reach the application.
    state_->application = application.onLaunch() ? &application : nullptr;
    return state_->application != nullptr;
}

void Engine::loop()
{
    auto lastFrame = RealClock::now();
    auto due = lastFrame;
    while (stopState() == StopState::Running) {
        state_->window->pumpEvents(*this, state_->viewport());
        const auto now = RealClock::now();
        // Measured from the start of one frame to the start of the next, so it includes drawing
        // and sleeping. A stall of 3 s counts as 0.2 s.
        step(std::min(Seconds(now - std::exchange(lastFrame, now)).count(), kLongestFrame));
        if (!state_->inBackground)
            draw();

        // The display's own rhythm paces us where it can; this covers fast displays, no vsync, and the background.
        due = std::max(due + std::chrono::duration_cast<RealClock::duration>(Seconds(state_->frameInterval)), now);
        // At 60 frames a second, a frame due at 100 ms that starts at 102 ms makes the next due at
        // about 117 ms, so small delays even out. After a stall until 400 ms the due time is 400
        // ms, and no burst of frames follows.
        std::this_thread::sleep_until(due);
    }
}

void Engine::enterBackground()
{
    // Repeated calls do nothing, so shutDown can call this even when the game is in the background
    // already.
    if (std::exchange(state_->inBackground, true))
        return;
    input().cancelTouches();
    if (state_->application)
        state_->application->onEnterBackground();
}

void Engine::enterForeground()
{
    if (std::exchange(state_->inBackground, false) && state_->application)
        state_->application->onEnterForeground();
}

void Engine::shutDown()
{
    // The background steps save the game, and a state that made it stop must not be saved.
    if (stopState() != StopState::Failed)
        enterBackground();
    // Writes queued earlier are flushed after a failure too; only the background call is left out.
    // The loop drains main-thread work itself, since step no longer runs.
    const auto deadline = RealClock::now() + kWriteTimeout;
    while (state_->application && !state_->application->flushPendingWrites() && RealClock::now() < deadline) {
        std::this_thread::sleep_for(kWritePollInterval);
        MainThread::drain();
    }
    state_->application = nullptr;
}

void Engine::reset()
{
    endScene();
    state_->nextScene.reset();
    state_->frameRate.reset();
    state_->overlay.reset();
    state_->input = {};
    scheduler().clear();
    // Clearing only marks the entries; this tick calls none of them and frees them, with whatever
    // their callbacks hold, before the pool is drained. Reset must therefore not run inside a
    // scheduler callback, where the outer tick is still walking the same list.
    scheduler().tick(0);
    drainReleasePool();
    // Forgets the application and the background flag without calling onEnterForeground.
    static_cast<RunState&>(*state_) = {};
    state_->scheduleActions();
}

} // namespace engine
