#pragma once

#include "game/widgets/UiComponentBase.h"

#include <functional>
#include <string_view>

namespace engine::ui {
class Widget;
}
class LayerBase;

// A button in a scene file of its own that plays its animation "play", with the screen's touches blocked, before it
// reports a click.
class UiAnimatedButton : public UiComponentBase {
public:
    using ClickCallback = std::function<void(engine::Node* sender)>;

    UiAnimatedButton(const UiAnimatedButton&) = delete;
    UiAnimatedButton& operator=(const UiAnimatedButton&) = delete;

    void setClickCallback(LayerBase* owner, const ClickCallback& callback);
    void onButton(engine::Node* sender);
    void onAniEnded();
    engine::ui::Widget* getButton() const { return m_button; }

protected:
    UiAnimatedButton(engine::Node* node, std::string_view buttonName);

private:
    void init(std::string_view buttonName);
    void blockTouches(bool blocked);

    LayerBase* m_owner = nullptr;
    engine::ui::Widget* m_button = nullptr;
    ClickCallback m_onClick;
};
