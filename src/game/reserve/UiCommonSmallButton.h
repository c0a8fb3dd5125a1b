#pragma once

#include "game/widgets/UiComponentBase.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::ui {
class Widget;
}
class LayerBase;

// A small round button with an icon, bound to a nested scene file whose animation "play" is its press. While "play"
// runs the screen's touch blocker "button" is up, so a second tap does nothing; the click is reported at its end.
class UiCommonSmallButton : public UiComponentBase {
public:
    using ClickCallback = std::function<void(engine::Node* sender)>;

    static std::shared_ptr<UiCommonSmallButton> create(engine::Node* node);

    // The owning screen raises the blocker. The button needs one before it is pressed.
    void setClickCallback(LayerBase* screen, ClickCallback callback);
    // A file of "sprite/button_small_icons/", such as "Home.png".
    void setIconImage(const std::string& fileName);
    void setSwallowTouches(bool swallows);
    void setTouchEnabled(bool enabled);
    void setButtonEnabled(bool enabled);
    engine::ui::Widget* getButton() const { return m_button; }

private:
    void init();
    void onButton(engine::Node* sender);
    void onAniEnded();

    LayerBase* m_screen = nullptr;
    engine::ui::Widget* m_button = nullptr;
    ClickCallback m_onClick;
};
