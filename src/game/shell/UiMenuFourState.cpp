/*
 * Maps a view's touches onto four looks and reports presses and clicks to the owning screen. Init
 * has to come first: it collects a picture and a caption for each state, and UpdateState then
 * shows one set and hides the other captions. A press leads from Normal to Pressed, and its
 * release to Selected or Normal, followed by the calls to the owner.
 */
#include "game/shell/UiMenuFourState.h"

#include "game/shell/LayerBase.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

namespace {

using State = ENUM_MENU_STATE_BIT;

// The order has to match ENUM_MENU_STATE_BIT, whose values index this table and m_looks.
constexpr std::array kStateWords = {"nor", "dis", "pre", "sel"};

// The path with its state's word, if it has one, exchanged for another.
std::string pictureFor(const std::string& path, const std::string& word)
{
    for (const std::string present : kStateWords) {
        const std::string suffix = "_" + present + ".png";
        // "tab_sel.png" with "nor" loses "_sel.png" and becomes "tab_nor.png"; a path without such
        // an ending stays as it is.
        if (path.ends_with(suffix))
            return path.substr(0, path.size() - suffix.size()) + "_" + word + ".png";
    }
    return path;
}

} // namespace

void UiMenuFourState::Init(LayerBase* owner, engine::ui::ImageView* view, const std::string& name,
                           const engine::Value& value, const std::string& group)
{
    m_owner = owner;
    m_view = view;
    m_name = name;
    m_value = value;
    m_group = group;
    m_visible = view->isVisible();

    const std::string normal = pictureFor(view->getPicture(), kStateWords.front());
    engine::verify(engine::SpriteFrame::exists(normal));
    for (size_t state = 0; state < m_looks.size(); ++state) {
        const std::string picture = pictureFor(normal, kStateWords[state]);
        const bool exists = engine::SpriteFrame::exists(picture);
        // A missing picture falls back to the normal one, so each state has something to show.
        m_looks[state].picture = exists ? picture : normal;
        m_looks[state].caption = view->findChild<engine::ui::Text>(std::string("text_") + kStateWords[state]);
        if (static_cast<State>(state) == State::Selected)
            m_selectable = exists;
    }
    UpdateState(m_state);
}

void UiMenuFourState::UpdateState(State state)
{
    if (!engine::verify(state != State::None))
        return;

    m_state = state;
    const Look& current = m_looks[static_cast<size_t>(state)];
    m_view->setPicture(current.picture, m_view->getPictureSource());
    for (const Look& look : m_looks) {
        if (look.caption)
            look.caption->setVisible(&look == &current);
    }
}

bool UiMenuFourState::acceptsPress() const
{
    // m_visible follows Init and SetVisible, while the view can also be hidden directly;
    // IgnoreNodeVisible waives only the second check.
    return !m_locked && m_visible && m_enabled && (m_ignoreNodeVisible || m_view->isVisible());
}

void UiMenuFourState::ProcTouchBegan()
{
    if (m_state != State::Normal || !acceptsPress())
        return;
    UpdateState(State::Pressed);
    m_owner->OnMenuPressBegan(m_name, m_value);
}

void UiMenuFourState::ProcTouchMoved()
{
    // A move matters only when the menu has been locked or its view hidden since the press, which
    // then ends without a click.
    if (m_state != State::Pressed || acceptsPress())
        return;
    UpdateState(State::Normal);
    m_owner->OnMenuPressEnded(m_name, m_value);
}

void UiMenuFourState::ProcTouchEnded()
{
    if (m_state != State::Pressed)
        return;

    if (!m_visible || m_locked) {
        UpdateState(State::Normal);
        if (!m_visible)
            m_owner->OnMenuPressEnded(m_name, m_value);
        return;
    }

    // The state changes before the owner is told, so its handlers already see the result in
    // GetState.
    UpdateState(m_selectable ? State::Selected : State::Normal);
    m_owner->OnMenuPressEnded(m_name, m_value);
    if (!m_group.empty())
        m_owner->ProcRadioButtonState(m_group, m_name, m_value);
    m_owner->ProcMenu(m_name, m_value);
}

void UiMenuFourState::ProcTouchCanceled()
{
    // A canceled touch must not bring a disabled menu back to Normal.
    if (m_state == State::Disabled)
        return;
    // A group is never left without a selected member.
    const bool staysSelected = !m_group.empty() && !m_owner->IsAnyRadioButtonTouched(m_group, m_name, m_value);
    UpdateState(staysSelected ? State::Selected : State::Normal);
}

void UiMenuFourState::SetVisible(bool visible)
{
    m_visible = visible;
    m_view->setVisible(visible);
    if (!visible && m_state == State::Pressed)
        UpdateState(State::Normal);
}

void UiMenuFourState::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // Enabling leads to Normal from Selected too, so a selection has to be set again afterwards.
    UpdateState(enabled ? State::Normal : State::Disabled);
}

void UiMenuFourState::SetText(const std::string& text)
{
    for (size_t state = 0; state < m_looks.size(); ++state)
        SetText(text, static_cast<State>(state));
}

void UiMenuFourState::SetText(const std::string& text, State state)
{
    const auto index = static_cast<size_t>(state);
    if (index < m_looks.size() && m_looks[index].caption)
        m_looks[index].caption->setText(text);
}
