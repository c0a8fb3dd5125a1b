#pragma once

#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
struct Viewport;

// The desktop window and its GL context. It turns the mouse into a finger, and the window's life into the game's.
class Window {
public:
    // A portrait window that fits the display. Null, with the reason in lastError, when there can be none.
    static std::unique_ptr<Window> open(const std::string& title);
    // A context for drawing into textures, which needs no display.
    static std::unique_ptr<Window> openOffScreen();
    static std::string lastError();
    ~Window();

    bool isOnScreen() const { return onScreen_; }
    Size getPixelSize() const;
    void setTitle(const std::string& title);
    void setKeepScreenOn(bool keepOn);
    // Hands the waiting events to the engine.
    void pumpEvents(Engine& engine, const Viewport& viewport);
    void present();

private:
    static std::unique_ptr<Window> create(const std::string& title, int width, int height, bool onScreen);
    void handle(const SDL_Event& event, Engine& engine, const Viewport& viewport);
    void followFocus(Engine& engine, const Viewport& viewport);
    // From the desktop's units, y down, to the frame's pixels, y up.
    Transform desktopToPixels() const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool onScreen_ = false;
    bool composing_ = false;
};

} // namespace engine
