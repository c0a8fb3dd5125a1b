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

    const std::string& email() const { return _email.text; }
    const std::string& password() const { return _password.text; }
    void setEmail(const std::string& email);

    // Checks the fields from the top, as far as the first that is wrong.
    bool verify();
    // Explains a refusal of the account service at the field that it concerns.
    void showAuthError(int code);
    void showEmailError(const std::string& text);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxReturn(engine::ui::EditBox* box) override { OnEditBoxTextUpdated(box); }

private:
    struct Field {
        engine::Ref<UiEditBox> box;
        engine::ui::Text* errorText = nullptr;
        std::string text;
    };

    Field bindField(engine::Node* node, const char* hintKey, int maxLength, const char* errorTextName);
    Field& fieldOf(const engine::ui::EditBox* box);
    void OnEditBoxTextUpdated(engine::ui::EditBox* box);
    bool verifyEmailAddress();
    bool verifyPassword();
    bool verifyPasswordMatch();

    Field _email;
    Field _password;
    std::optional<Field> _passwordCheck;
};
