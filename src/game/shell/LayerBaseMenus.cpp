/*
 * Builds the layer's four-state menus and radio groups and passes touches on to them. Menus sit in
 * m_menus under a text key made from name and value, while m_radioGroups holds just those keys, in
 * the order added. A touch on a view goes through OnMenuTouch, which makes the key again and finds
 * the menu by it. The group methods walk the keys of one group and read or set the state of each
 * menu.
 */
#include "game/shell/LayerBase.h"

#include "game/shell/UiMenuFourState.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"

#include <algorithm>

// The element count goes in front of the elements: a vector of 1 and 2 under "tab" gives "tab 2 1
// 2", and a plain 3 gives "tab 1 3". A plain value and a vector holding just that value share one
// key.
std::string LayerBase::makeRadioButtonKey(const std::string& name, const engine::Value& value)
{
    const engine::ValueVector values =
        value.type() == engine::Value::Type::Vector ? value.asVector() : engine::ValueVector(1, value);
    std::string key = name + " " + std::to_string(values.size());
    for (const engine::Value& element : values)
        key += " " + element.asString();
    return key;
}

void LayerBase::AddFourStateMenu(engine::ui::ImageView* view, const std::string& name, const engine::Value& value)
{
    addMenu({}, view, name, value);
}

void LayerBase::AddRadioButton(const std::string& group, engine::ui::ImageView* view, const std::string& name,
                               const engine::Value& value)
{
    UiMenuFourState* menu = addMenu(group, view, name, value);
    if (!menu)
        return;
    std::vector<std::string>& members = m_radioGroups[group];
    // The first member of a group starts out selected.
    if (members.empty())
        menu->UpdateState(ENUM_MENU_STATE_BIT::Selected);
    members.push_back(makeRadioButtonKey(name, value));
}

// With a key that is taken, the earlier menu stays and gets the touches of both views.
UiMenuFourState* LayerBase::addMenu(const std::string& group, engine::ui::ImageView* view, const std::string& name,
                                    const engine::Value& value)
{
    if (!engine::verify(view))
        return nullptr;

    std::shared_ptr<UiMenuFourState>& menu = m_menus[makeRadioButtonKey(name, value)];
    if (engine::verify(!menu)) {
        menu = std::make_shared<UiMenuFourState>();
        menu->Init(this, view, name, value, group);
    }
    view->setTouchEnabled(true);
    // The handler holds copies of name and value, not the menu, so the menu is looked up anew at
    // each touch. It also holds `this`, so the layer must outlive the handler.
    view->setOnTouch([this, name, value](engine::ui::Widget* sender, engine::ui::TouchPhase phase) {
        OnMenuTouch(sender, phase, name, value);
    });
    return menu.get();
}

UiMenuFourState* LayerBase::findMenu(const std::string& key) const
{
    const auto found = m_menus.find(key);
    return found == m_menus.end() ? nullptr : found->second.get();
}

// An unknown group gives a shared empty list, so loops do nothing and no entry is created. The
// result is a live reference: don't add to the group while looping over it.
const std::vector<std::string>& LayerBase::radioGroup(const std::string& group) const
{
    static const std::vector<std::string> kNoMembers;
    const auto found = m_radioGroups.find(group);
    return found == m_radioGroups.end() ? kNoMembers : found->second;
}

void LayerBase::OnMenuTouch(engine::Node*, engine::ui::TouchPhase phase, const std::string& name,
                            const engine::Value& value)
{
    UiMenuFourState* menu = findMenu(makeRadioButtonKey(name, value));
    if (!menu)
        return;

    switch (phase) {
    case engine::ui::TouchPhase::Began: return menu->ProcTouchBegan();
    case engine::ui::TouchPhase::Moved: return menu->ProcTouchMoved();
    case engine::ui::TouchPhase::Ended: return menu->ProcTouchEnded();
    case engine::ui::TouchPhase::Cancelled: return menu->ProcTouchCanceled();
    }
}

void LayerBase::ProcMenu(const std::string& name, const engine::Value& value)
{
    // There is no sender on this path, so OnBtnClick must cope with null as its first argument.
    OnBtnClick(nullptr, name, value);
}

// Overwrites the state of every member, Disabled ones too. The menu pointers go unchecked because
// AddRadioButton lists a key only once addMenu has returned a menu.
void LayerBase::selectRadioButton(const std::string& group, const std::string& key)
{
    for (const std::string& member : radioGroup(group))
        findMenu(member)->UpdateState(member == key ? ENUM_MENU_STATE_BIT::Selected : ENUM_MENU_STATE_BIT::Normal);
}

void LayerBase::SetRadioButtonTouched(const std::string& group, const std::string& name, const engine::Value& value)
{
    selectRadioButton(group, makeRadioButtonKey(name, value));
}

void LayerBase::ResetRadioGroup(const std::string& group, const std::string& name, const engine::Value& value)
{
    const std::vector<std::string>& members = radioGroup(group);
    if (!engine::verify(!members.empty()))
        return;
    // An empty name picks the member added first, and value is then ignored.
    const std::string key = name.empty() ? members.front() : makeRadioButtonKey(name, value);
    selectRadioButton(group, key);
    // An unknown key is noticed only after the change, when the whole group is already back to
    // Normal.
    engine::verify(std::ranges::find(members, key) != members.end());
}

// Leaves the named member as it is and, unlike selectRadioButton, keeps Disabled members disabled.
void LayerBase::ProcRadioButtonState(const std::string& group, const std::string& name, const engine::Value& value)
{
    const std::string key = makeRadioButtonKey(name, value);
    for (const std::string& member : radioGroup(group)) {
        UiMenuFourState* menu = findMenu(member);
        if (member != key && menu->GetState() != ENUM_MENU_STATE_BIT::Disabled)
            menu->UpdateState(ENUM_MENU_STATE_BIT::Normal);
    }
}

bool LayerBase::IsAnyRadioButtonTouched(const std::string& group, const std::string& name,
                                        const engine::Value& value) const
{
    const std::string key = makeRadioButtonKey(name, value);
    // The named button itself doesn't count: if it alone is selected, the answer is false.
    return std::ranges::any_of(radioGroup(group), [&](const std::string& member) {
        return member != key && findMenu(member)->GetState() == ENUM_MENU_STATE_BIT::Selected;
    });
}

void LayerBase::SetRadioButtonText(const std::string& name, const std::string& text, const engine::Value& value)
{
    if (UiMenuFourState* menu = findMenu(makeRadioButtonKey(name, value)))
        menu->SetText(text);
}
