#pragma once

#include "platform/engine/ui/EditBox.h"

#include <optional>
#include <string>

namespace engine::ui {
class Text;
}
class UiEditBox;

// The fields of the login screen's two e-mail panels: an address, a password and, to join, its confirmation. Each
// shows a hint while it is empty and is checked as the player leaves it, with the complaint written below it.
class EmailForm : public engine::ui::EditBoxDelegate {
public:
    enum class Purpose { SignIn, Join };

    EmailForm(engine::Node* panel, Purpose purpose);
    EmailForm(const EmailForm&) = delete;
    EmailForm& operator=(const EmailForm&) = delete;
    ~EmailForm() override;

    const std::string& email() const { return _email; }
    const std::string& password() const { return _password; }
    void setEmail(const std::string& email);

    // Checks the fields from the top, as far as the first that is wrong.
    bool verify();
    // Explains a refusal of the account service at the field that it concerns.
    void showAuthError(int code);
    void showEmailError(const std::string& text);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxReturn(engine::ui::EditBox* box) override { OnEditBoxTextUpdated(box); }

protected:
    engine::Ref<UiEditBox> _emailBox;
    std::string _email; // as taken from the box
    engine::ui::Text* _emailErrorText = nullptr;
    engine::Ref<UiEditBox> _passwordBox;
    std::string _password;
    engine::ui::Text* _passwordErrorText = nullptr;
    // Joining only.
    engine::Ref<UiEditBox> _passwordCheckBox;
    std::string _passwordCheck;
    engine::ui::Text* _passwordCheckErrorText = nullptr;

private:
    // One of the fields above.
    struct Field {
        engine::Ref<UiEditBox>& box;
        engine::ui::Text*& errorText;
        std::string& text;
    };

    Field emailField() { return {_emailBox, _emailErrorText, _email}; }
    Field passwordField() { return {_passwordBox, _passwordErrorText, _password}; }
    Field passwordCheckField() { return {_passwordCheckBox, _passwordCheckErrorText, _passwordCheck}; }
    bool joins() const { return _passwordCheckBox != nullptr; }

    void bindField(const Field& field, engine::Node* node, const char* hintKey, int maxLength,
                   const char* errorTextName);
    Field fieldOf(const engine::ui::EditBox* box);
    void OnEditBoxTextUpdated(engine::ui::EditBox* box);
    bool verifyEmailAddress();
    bool verifyPassword();
    bool verifyPasswordMatch();
};
