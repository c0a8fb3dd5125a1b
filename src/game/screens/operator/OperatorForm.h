#pragma once

#include "game/screens/operator/BoxRules.h"
#include "game/screens/operator/OperatorPopup.h"
#include "platform/engine/ui/EditBox.h"

class UiEditBox;

// One box of a form (the `operator-box` component) and the outcome of its last check.
struct EditBoxUiComponent {
    UiEditBox* editBox = nullptr;
    std::string text;
    bool isValid = false;
    engine::ui::Text* textError = nullptr;
    int number = 0;
    BoxRule rule;

    void check();
    // Takes a verdict as the box's own and shows it.
    void apply(const BoxVerdict& verdict);
    // Back to the default text, unchecked.
    void reset();
};

// An operator tool with edit boxes, each checked by its rule when editing ends, and with commands that write to the
// server and report the outcome on the status line.
class OperatorForm : public OperatorPopup, public engine::ui::EditBoxDelegate {
public:
    using OperatorPopup::OperatorPopup;

    bool HandleMessage(const MessagePtr& message) override;
    void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
    void editBoxReturn(engine::ui::EditBox* editBox) override;

protected:
    // `type` numbers the box: boxes are checked in that order, and a refusal names it.
    void setupEditBoxUiComponent(int type, std::string_view nodeName, const std::string& defaultText, int maxLength,
                                 BoxRule rule);
    EditBoxUiComponent& box(int type) { return _editBoxUiComponents.at(type); }
    void setBoxText(int type, const std::string& text);
    void resetAllEditBoxes();
    virtual void validateAllEditBoxTexts();
    // Checks one box by its rule.
    void checkBox(int type);
    // After every check, for a tool that takes more from a box than its text and verdict.
    virtual void onBoxChecked(int /*type*/, const EditBoxUiComponent& /*component*/) {}
    // Checks every box, and refuses the command at the first invalid one.
    bool requireValidBoxes();

    // A button whose command runs once the operator has confirmed it.
    void onConfirmedButton(std::string_view widgetName, Callback command);
    // A failed write of the current command stays reported until the next command begins.
    void beginCommand() { m_commandFailed = false; }

    std::map<int, EditBoxUiComponent> _editBoxUiComponents;

private:
    // The type of the box; -1 for a box of no component.
    int typeOf(const engine::ui::EditBox* editBox) const;

    // A command may make several writes, and a later one's success must not hide an earlier one's failure.
    bool m_commandFailed = false;
};
