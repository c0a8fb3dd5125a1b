/*
 * Drives a two-state switch by showing one of two nodes and hiding the other. init collects both
 * nodes and their icons into maps keyed by state, then applies the starting state. A tap goes
 * through onButton, which flips the state by way of setSliderState and only then calls the owner.
 */
#include "game/reserve/UiCommonSliderButton.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"

UiCommonSliderButton::UiCommonSliderButton(engine::Node* node)
{
    loadCsb(node);
    init(node);
}

std::shared_ptr<UiCommonSliderButton> UiCommonSliderButton::create(engine::Node* node)
{
    return std::make_shared<UiCommonSliderButton>(node);
}

void UiCommonSliderButton::init(engine::Node* node)
{
    m_touchBox = requireChild<engine::ui::Widget>(node, "img_touch_box");
    if (m_touchBox) {
        // Touches on the box also go on to what lies beneath it.
        m_touchBox->setSwallowTouches(false);
        m_touchBox->setOnClick([this](engine::ui::Widget* sender) { onButton(sender); });
    }
    m_stateNodes[SliderButtonState::Off] = requireChild(node, "node_turn_off");
    m_stateNodes[SliderButtonState::On] = requireChild(node, "node_turn_on");
    // Both icons have the same name, so each is searched for below its own state node.
    for (const auto& [state, stateNode] : m_stateNodes)
        m_stateIcons[state] = requireChild<engine::ui::ImageView>(stateNode, "img_icon");
    // Brings the nodes' visibility in line with m_state, which starts as On.
    setSliderState(m_state);
}

void UiCommonSliderButton::setIconImage(const std::string& name)
{
    const std::string path = formatText(kIconFolder, name);
    for (const auto& [state, icon] : m_stateIcons)
        if (icon)
            icon->setPicture(path, engine::ui::PictureSource::File);
}

// Neither plays the sound nor calls the owner, so code can set the switch silently. The state is
// recorded even when a node is missing and nothing can be shown.
void UiCommonSliderButton::setSliderState(SliderButtonState state)
{
    m_state = state;
    engine::Node* on = m_stateNodes[SliderButtonState::On];
    engine::Node* off = m_stateNodes[SliderButtonState::Off];
    if (!on || !off)
        return;
    switch (state) {
    case SliderButtonState::On:
        on->setVisible(true);
        off->setVisible(false);
        break;
    case SliderButtonState::Off:
        off->setVisible(true);
        on->setVisible(false);
        break;
    default: engine::assertionFailed(); break;
    }
}

void UiCommonSliderButton::onButton(engine::Object* sender)
{
    playButtonSound();
    switch (m_state) {
    case SliderButtonState::On: setSliderState(SliderButtonState::Off); break;
    case SliderButtonState::Off: setSliderState(SliderButtonState::On); break;
    default: engine::assertionFailed(); break;
    }
    // Called after the flip: a tap on a switch that was On lets the owner read Off from
    // getSliderState.
    if (m_clickCallback)
        m_clickCallback(sender);
}

// Uses find, as the method is const and operator[] would add an entry. A state without one gives
// null.
engine::ui::ImageView* UiCommonSliderButton::getIcon(SliderButtonState state) const
{
    const auto found = m_stateIcons.find(state);
    return found == m_stateIcons.end() ? nullptr : found->second;
}

engine::Node* UiCommonSliderButton::getStateNode(SliderButtonState state) const
{
    const auto found = m_stateNodes.find(state);
    return found == m_stateNodes.end() ? nullptr : found->second;
}
