/*
 * Runs a form of edit boxes, from finding their widgets in the scene to judging their text and
 * reporting the writes made from them. When editing ends, the delegate call is traced back to its
 * component, the component's rule gives a verdict, and the verdict is stored and shown before
 * onBoxChecked hands it to the subclass. A command normally calls requireValidBoxes, writes, and
 * then waits for "firebase_set" messages, whose outcomes add up in m_commandFailed until the next
 * confirmed command clears it.
 */
#include "game/screens/operator/OperatorForm.h"

#include "game/widgets/UiEditBox.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

namespace {

constexpr engine::Rgba kAcceptedColor{0x7b, 0xe3, 0x6b, 0xff};
constexpr engine::Rgba kRefusedColor{0xff, 0x7a, 0x70, 0xff};

} // namespace

void EditBoxUiComponent::check()
{
    apply(rule(editBox->getText()));
}

void EditBoxUiComponent::apply(const BoxVerdict& verdict)
{
    text = verdict.text;
    isValid = verdict.isValid;
    number = verdict.number;
    // The rule may have changed the text, as when it tidies spaces; only then is the edit box
    // written to.
    if (editBox->getText() != text)
        editBox->setText(text);
    textError->setText(verdict.message);
    textError->setTextColor(isValid ? kAcceptedColor : kRefusedColor);
}

void EditBoxUiComponent::reset()
{
    // The default text has to come second, because apply writes the verdict's own text into the
    // edit box.
    apply({});
    editBox->resetToDefaultText();
}

void OperatorForm::setupEditBoxUiComponent(int type, std::string_view nodeName, const std::string& defaultText,
                                           int maxLength, BoxRule rule)
{
    const engine::Node* node = find(nodeName);
    EditBoxUiComponent component;
    component.editBox = UiEditBox::replacePlaceholders(requireChild<engine::ui::ImageView>(node, "img_editbox_rect"),
                                                       requireChild<engine::ui::Text>(node, "text_editbox_font"));
    component.textError = requireChild<engine::ui::Text>(node, "text_error");
    component.rule = std::move(rule);
    // Both widgets are used without a check from here on, so an incomplete box is never added to
    // the map.
    if (!component.editBox || !component.textError) {
        engine::stopApplication("the box '" + std::string(nodeName) + "' is incomplete");
        return;
    }
    // Must run before setDefaultText below, which replaces the sample text that is read here.
    component.editBox->setName("editbox");
    // The scene file's sample text stays on as a hint.
    component.editBox->setPlaceholder(component.editBox->getDefaultText());
    component.editBox->setDelegate(this);
    component.editBox->setDefaultText(defaultText);
    component.editBox->setMaxLength(maxLength);
    _editBoxUiComponents[type] = std::move(component);
}

int OperatorForm::typeOf(const engine::ui::EditBox* editBox) const
{
    for (const auto& [type, component] : _editBoxUiComponents) {
        if (component.editBox == editBox)
            return type;
    }
    return -1;
}

void OperatorForm::editBoxEditingDidBegin(engine::ui::EditBox* editBox)
{
    const int type = typeOf(editBox);
    // Clears a box that still shows its default, so that typing starts from nothing; any other
    // text stays for editing.
    if (type >= 0 && editBox->getText() == box(type).editBox->getDefaultText())
        editBox->setText({});
}

void OperatorForm::editBoxReturn(engine::ui::EditBox* editBox)
{
    if (const int type = typeOf(editBox); type >= 0)
        checkBox(type);
}

void OperatorForm::checkBox(int type)
{
    EditBoxUiComponent& component = box(type);
    component.check();
    onBoxChecked(type, component);
}

void OperatorForm::setBoxText(int type, const std::string& text)
{
    box(type).editBox->setText(text);
}

// Goes round checkBox, so onBoxChecked is not called and values a subclass took from earlier
// checks stay as they were.
void OperatorForm::resetAllEditBoxes()
{
    for (auto& [type, component] : _editBoxUiComponents)
        component.reset();
}

void OperatorForm::validateAllEditBoxTexts()
{
    for (const auto& [type, component] : _editBoxUiComponents)
        checkBox(type);
}

bool OperatorForm::requireValidBoxes()
{
    // Every box is checked before the first invalid one is looked for, so the operator sees all
    // the verdicts at once.
    validateAllEditBoxTexts();
    for (const auto& [type, component] : _editBoxUiComponents) {
        if (!component.isValid) {
            refuse(formatText("invalid data type : %d", type));
            return false;
        }
    }
    return true;
}

void OperatorForm::onConfirmedButton(std::string_view widgetName, Callback command)
{
    // The failure flag is cleared on confirmation, not on the press, so a cancelled popup leaves
    // it alone. The popup gets its own copy of the command, as the button may be pressed again.
    onButton(widgetName, [this, command = std::move(command)] {
        LayerManager::ShowPopup("confirm_to_continue", [this, command] {
            beginCommand();
            command();
        });
    });
}

bool OperatorForm::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "firebase_set"))
        return OperatorPopup::HandleMessage(message);

    // Failure sticks: answers of true, false and true show SUCCESS, then FAIL, and FAIL again.
    m_commandFailed |= !messageArgument(message, 0).GetBool();
    setState(m_commandFailed ? "FAIL !!!!!!!!!!!!" : "SUCCESS");
    SetNetworkingLayerVisible(false);
    // Others may be waiting for a write too.
    return false;
}
