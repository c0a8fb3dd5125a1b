#pragma once

#include "game/widgets/UiComponentBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
class Object;
namespace ui {
class ImageView;
class Widget;
} // namespace ui
} // namespace engine

enum class SliderButtonState : int { Off = 0, On = 1 };

// An on/off switch of a scene file: a node for each state, each with an icon, under a clear touch box. A click plays
// the button sound, flips the state and tells the owner.
class UiCommonSliderButton : public UiComponentBase {
public:
    using ClickCallback = std::function<void(engine::Object* sender)>;
    static constexpr const char* kIconFolder = "sprite/button_small_icons/%s";

    explicit UiCommonSliderButton(engine::Node* node);
    static std::shared_ptr<UiCommonSliderButton> create(engine::Node* node);

    void init(engine::Node* node);
    // Both states show the same icon, a file of the icon folder.
    void setIconImage(const std::string& name);
    void setClickCallback(ClickCallback callback) { m_clickCallback = std::move(callback); }
    void setSliderState(SliderButtonState state);
    SliderButtonState getSliderState() const { return m_state; }
    void onButton(engine::Object* sender);

    engine::ui::ImageView* getIcon(SliderButtonState state) const;
    engine::Node* getStateNode(SliderButtonState state) const;

private:
    SliderButtonState m_state = SliderButtonState::On;
    ClickCallback m_clickCallback;
    engine::ui::Widget* m_touchBox = nullptr;
    std::map<SliderButtonState, engine::Node*> m_stateNodes;
    std::map<SliderButtonState, engine::ui::ImageView*> m_stateIcons;
};
