#include "game/screens/login/EmailForm.h"

#include "game/screens/login/CredentialRules.h"
#include "game/shell/ScreenHelpers.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kEmailBoxLength = 40;
constexpr int kPasswordBoxLength = 30;

// The service's error codes that have a text of their own, by the field that shows it.
constexpr std::array kEmailErrors{8, 9, 11, 13, 14, 17, 18, 19, 24, 37};
constexpr std::array kPasswordErrors{12, 23, 38};

void showError(engine::ui::Text* errorText, const std::string& text)
{
    errorText->setText(text);
    errorText->setVisible(true);
}

bool judge(bool isValid, engine::ui::Text* errorText, const char* complaintKey)
{
    if (isValid)
        errorText->setVisible(false);
    else
        showError(errorText, uiText(complaintKey));
    return isValid;
}

} // namespace

EmailForm::EmailForm(engine::Node* panel, Purpose purpose)
{
    const bool joins = purpose == Purpose::Join;
    _email = bindField(requireChild(panel, "node_email"), "EDITBOX_EMAIL", kEmailBoxLength,
                       joins ? "EMAIL_FORMAT_ERROR" : "NOT_JOINED_EMAIL");
    _password = bindField(requireChild(panel, "node_password"), "EDITBOX_PASSWORD", kPasswordBoxLength,
                          joins ? "PASSWORD_LIMIT" : "WRONG_PASSWORD");
    if (joins)
        _passwordCheck = bindField(requireChild(panel, "node_password_check"), "EDITBOX_PASSWORD_CONFIRM",
                                   kPasswordBoxLength, "PASSWORD_NOT_EQUAL");
}

EmailForm::~EmailForm()
{
    _email.box->setDelegate(nullptr);
    _password.box->setDelegate(nullptr);
    if (_passwordCheck)
        _passwordCheck->box->setDelegate(nullptr);
}

EmailForm::Field EmailForm::bindField(engine::Node* node, const char* hintKey, int maxLength, const char* errorTextName)
{
    Field field;
    field.box = UiEditBox::replacePlaceholders(requireChild<engine::ui::ImageView>(node, "img_editbox_rect"),
                                               requireChild<engine::ui::Text>(node, "text_editbox_font"));
    field.box->setDelegate(this);
    field.box->setMaxLength(maxLength);
    field.box->setDefaultText(uiText(hintKey));
    field.errorText = requireChild<engine::ui::Text>(node, errorTextName);
    field.errorText->setVisible(false);
    return field;
}

EmailForm::Field& EmailForm::fieldOf(const engine::ui::EditBox* box)
{
    if (box == _email.box)
        return _email;
    return box == _password.box ? _password : *_passwordCheck;
}

void EmailForm::setEmail(const std::string& email)
{
    _email.text = email;
    _email.box->setText(email);
}

void EmailForm::editBoxEditingDidBegin(engine::ui::EditBox* box)
{
    const Field& field = fieldOf(box);
    if (!field.text.empty())
        return;
    box->setText("");
    box->setPassword(&field != &_email);
}

void EmailForm::OnEditBoxTextUpdated(engine::ui::EditBox* box)
{
    Field& field = fieldOf(box);
    field.text = box->getText();

    if (field.text.empty()) {
        box->setPassword(false);
        field.box->resetToDefaultText();
        field.errorText->setVisible(false);
    } else if (&field == &_email) {
        verifyEmailAddress();
    } else {
        if (&field == &_password)
            verifyPassword();
        if (_passwordCheck && !_passwordCheck->text.empty())
            verifyPasswordMatch();
    }
}

bool EmailForm::verify()
{
    return verifyEmailAddress() && verifyPassword() && (!_passwordCheck || verifyPasswordMatch());
}

bool EmailForm::verifyEmailAddress()
{
    return judge(isAcceptableEmail(_email.text), _email.errorText, "EMAIL_FORMAT_ERROR");
}

bool EmailForm::verifyPassword()
{
    return judge(isAcceptablePassword(_password.text), _password.errorText, "PASSWORD_LIMIT");
}

bool EmailForm::verifyPasswordMatch()
{
    return judge(_password.text == _passwordCheck->text, _passwordCheck->errorText, "PASSWORD_NOT_EQUAL");
}

void EmailForm::showAuthError(int code)
{
    const std::string key = formatText("AUTH_ERROR_%d", code);
    if (std::ranges::count(kEmailErrors, code))
        showEmailError(uiText(key));
    else if (std::ranges::count(kPasswordErrors, code))
        showError(_password.errorText, uiText(key));
    else
        showEmailError(
            formatText("%s [%d]", uiText(_passwordCheck ? "JOIN_FAIL_UNKNOWN" : "LOGIN_FAIL_UNKNOWN"), code));
}

void EmailForm::showEmailError(const std::string& text)
{
    showError(_email.errorText, text);
}
