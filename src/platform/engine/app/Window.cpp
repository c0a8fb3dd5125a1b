/*
 * Wraps an SDL window and its OpenGL ES 2 context, either visible for play or hidden for drawing
 * without a display. Each pump drains SDL's event queue, turns window events into background and
 * foreground, and sends mouse, key and text events to the engine's input. Mouse positions go from
 * desktop units through frame pixels to scene points. Once the queue is empty, the desktop's text
 * input is matched to the input focus. The text events keep a composing flag, which holds key
 * presses back from the game.
 */
#include "platform/engine/app/Window.h"

#include "platform/engine/app/Viewport.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/input/Input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

// The window opens at exactly 9:16, in whole steps.
constexpr int kWidthStep = 9;
constexpr int kHeightStep = 16;
// The opening size lies between 225 x 400 and 900 x 1600.
constexpr int kMostSteps = 100;
constexpr int kFewestSteps = 25;
// Leaves room for the title bar.
constexpr float kShareOfDisplay = 0.92f;

constexpr std::pair<SDL_Keycode, Key> kNamedKeys[] = {
    {SDLK_ESCAPE, Key::Back},   {SDLK_AC_BACK, Key::Back}, {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},       {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::KeypadEnter},
    {SDLK_DELETE, Key::Delete}, {SDLK_HOME, Key::Home},    {SDLK_END, Key::End},
    {SDLK_LEFT, Key::Left},     {SDLK_RIGHT, Key::Right},  {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},     {SDLK_PASTE, Key::Paste},
};

Key translate(const SDL_Keysym& key)
{
    // Caught first, or Ctrl+V would end as the plain letter.
    if (key.sym == SDLK_v && (key.mod & KMOD_CTRL))
        return Key::Paste;
    // With Num Lock on, these two fall through to None, as their codes lie above 0x7F.
    if ((key.sym == SDLK_KP_8 || key.sym == SDLK_KP_2) && !(key.mod & KMOD_NUM))
        return key.sym == SDLK_KP_8 ? Key::KeypadUp : Key::KeypadDown;
    // Must come before the character fallback: Escape, Tab, Return, Backspace and Delete have
    // codes up to 0x7F and would be taken for characters.
    for (const auto& [code, named] : kNamedKeys) {
        if (code == key.sym)
            return named;
    }
    // The cast to char below would cut larger codes down to some unrelated character.
    if (key.sym > 0x7F)
        return Key::None;
    // Shift changes letters only: Shift+A gives A, but Shift+1 still gives 1.
    return keyForCharacter(char(key.mod & KMOD_SHIFT ? SDL_toupper(key.sym) : key.sym));
}

// Without a display SDL falls back to drivers that show nothing; a player must hear of that, unless they asked for it.
bool showsNothing()
{
    // Needs the video subsystem running; before that SDL's driver name is null.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    return (driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER");
}

} // namespace

std::unique_ptr<Window> Window::open(const std::string& title)
{
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL reads this one while video starts, so it has to be set before that.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // This also turns SIGINT and SIGTERM into the quit event.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    if (showsNothing()) {
        // Puts the reason where lastError finds it, as SDL does for its own failures.
        SDL_SetError("there is no display");
        return nullptr;
    }
    // The starting value serves when SDL cannot tell the bounds: 1600 high gives 92 steps, a
    // window of 828 x 1472.
    SDL_Rect display{0, 0, kWidthStep * kMostSteps, kHeightStep * kMostSteps};
    SDL_GetDisplayUsableBounds(0, &display);
    // The scarcer direction decides: a usable area of 1920 x 1080 allows 993 / 16 = 62 steps by
    // height and 213 by width, so the window is 558 x 992.
    const int steps =
        std::clamp(std::min(int(float(display.h) * kShareOfDisplay) / kHeightStep, display.w / kWidthStep),
                   kFewestSteps, kMostSteps);

    auto window = create(title, kWidthStep * steps, kHeightStep * steps, true);
    if (window) {
        SDL_SetWindowMinimumSize(window->window_, kWidthStep * kFewestSteps, kHeightStep * kFewestSteps);
        // Applies to the current context, which create has just made.
        SDL_GL_SetSwapInterval(1);
        // SDL may start with text input on; followFocus turns it on when something takes the
        // focus.
        SDL_StopTextInput();
    }
    return window;
}

std::unique_ptr<Window> Window::openOffScreen()
{
    // The override priority wins over a driver named in the environment. It must be set before
    // video starts.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Nobody reads events here, so signals must keep their usual effect.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? create({}, kWidthStep, kHeightStep, false) : nullptr;
}

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, bool onScreen)
{
    // SDL applies these to windows and contexts made afterwards, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    for (const SDL_GLattr bits : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE, SDL_GL_STENCIL_SIZE})
        SDL_GL_SetAttribute(bits, 8);

    const Uint32 kind = onScreen ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : SDL_WINDOW_HIDDEN;
    auto window = std::make_unique<Window>();
    window->onScreen_ = onScreen;
    window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_OPENGL | kind);
    if (window->window_)
        window->context_ = SDL_GL_CreateContext(window->window_);
    // If either step failed, the destructor frees whatever was made.
    return window->context_ ? std::move(window) : nullptr;
}

std::string Window::lastError()
{
    return SDL_GetError();
}

Window::~Window()
{
    // The context goes before its window. Either can be null after a failed create.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
}

Size Window::getPixelSize() const
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // Never zero, because fitSceneSize divides by a side of the frame.
    return {float(std::max(width, 1)), float(std::max(height, 1))};
}

void Window::setTitle(const std::string& title)
{
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::setKeepScreenOn(bool keepOn)
{
    if (keepOn)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void Window::present()
{
    SDL_GL_SwapWindow(window_);
}

Transform Window::desktopToPixels() const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // The source starts at the bottom edge with a negative height, which turns y over. For a 450 x
    // 800 window with 900 x 1600 pixels, (0, 800) goes to (0, 0) and (450, 0) to (900, 1600).
    return Transform::between({0, float(height), float(width), -float(height)}, {{}, getPixelSize()});
}

void Window::pumpEvents(Engine& engine, const Viewport& viewport)
{
    for (SDL_Event event; SDL_PollEvent(&event);)
        handle(event, engine, viewport);
    // Comes after the events, since a touch or key among them may have moved the focus.
    followFocus(engine, viewport);
}

void Window::handle(const SDL_Event& event, Engine& engine, const Viewport& viewport)
{
    Input& input = engine.input();
    const auto inScene = [&](int x, int y) {
        return viewport.toScene(desktopToPixels().apply(Vec2(float(x), float(y))));
    };

    switch (event.type) {
    case SDL_QUIT: quitApplication(); break;
    // Any other window event counts as a return to the foreground while the window is neither
    // minimized nor hidden, so enterForeground is called repeatedly, not just after a pause.
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            engine.enterBackground();
        else if (!(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
            engine.enterForeground();
        break;
    // A press on the bars begins no touch, but moves and releases pass from anywhere, so a drag
    // that leaves the scene still ends.
    case SDL_MOUSEBUTTONDOWN:
        if (const Vec2 location = inScene(event.button.x, event.button.y);
            event.button.button == SDL_BUTTON_LEFT && viewport.visible.contains(location))
            input.touchBegan(location);
        break;
    case SDL_MOUSEMOTION: input.touchMoved(inScene(event.motion.x, event.motion.y)); break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            input.touchEnded(inScene(event.button.x, event.button.y));
        break;
    case SDL_MOUSEWHEEL:
        input.wheelTurned(inScene(event.wheel.mouseX, event.wheel.mouseY),
                          {event.wheel.preciseX, event.wheel.preciseY});
        break;
    case SDL_KEYDOWN:
        // While the input method composes, the keys are its own. Keys repeat only for typing.
        if (const Key key = translate(event.key.keysym);
            key != Key::None && !composing_ && (!event.key.repeat || input.getFocus()))
            input.keyPressed(key);
        break;
    // Not held back while composing, so a key pressed before the composition began is still
    // released.
    case SDL_KEYUP:
        if (const Key key = translate(event.key.keysym); key != Key::None)
            input.keyReleased(key);
        break;
    case SDL_TEXTINPUT:
        composing_ = false;
        input.textTyped(event.text.text);
        break;
    case SDL_TEXTEDITING:
        // Empty text means that the composition is over.
        composing_ = event.edit.text[0] != '\0';
        input.textComposing(event.edit.text);
        break;
    }
}

// Turns the desktop's text input on while something is being typed into, and tells the input method where.
void Window::followFocus(Engine& engine, const Viewport& viewport)
{
    const TextInputClient* focus = engine.input().getFocus();
    if (bool(focus) == bool(SDL_IsTextInputActive()))
        return;
    // A composition left over from the last focus would keep blocking key presses.
    composing_ = false;
    if (!focus) {
        SDL_StopTextInput();
        return;
    }
    // The mouse's path backwards: scene, pixels, desktop units.
    const Rect area = desktopToPixels().inverse().apply(viewport.toPixels(focus->getInputArea()));
    const SDL_Rect rect{int(area.minX()), int(area.minY()), int(area.size.width), int(area.size.height)};
    SDL_StartTextInput();
    SDL_SetTextInputRect(&rect);
}

} // namespace engine
