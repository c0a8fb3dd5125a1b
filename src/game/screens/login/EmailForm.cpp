#include "game/screens/login/EmailForm.h"

#include "game/screens/login/CredentialRules.h"
#include "game/widgets/ScreenHelpers.h"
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
    const bool joining = purpose == Purpose::Join;
    bindField(emailField(), requireChild(panel, "node_email"), "EDITBOX_EMAIL", kEmailBoxLength,
              joining ? "EMAIL_FORMAT_ERROR" : "NOT_JOINED_EMAIL");
    bindField(passwordField(), requireChild(panel, "node_password"), "EDITBOX_PASSWORD", kPasswordBoxLength,
              joining ? "PASSWORD_LIMIT" : "WRONG_PASSWORD");
    if (joining)
        bindField(passwordCheckField(), requireChild(panel, "node_password_check"), "EDITBOX_PASSWORD_CONFIRM",
                  kPasswordBoxLength, "PASSWORD_NOT_EQUAL");
}

EmailForm::~EmailForm()
{
    for (UiEditBox* box : {_emailBox.get(), _passwordBox.get(), _passwordCheckBox.get()}) {
        if (box)
            box->setDelegate(nullptr);
    }
}

void EmailForm::bindField(const Field& field, engine::Node* node, const char* hintKey, int maxLength,
                          const char* errorTextName)
{
    field.box = UiEditBox::replacePlaceholders(requireChild<engine::ui::ImageView>(node, "img_editbox_rect"),
                                               requireChild<engine::ui::Text>(node, "text_editbox_font"));
    field.box->setDelegate(this);
    field.box->setMaxLength(maxLength);
    field.box->setDefaultText(uiText(hintKey));
    field.errorText = requireChild<engine::ui::Text>(node, errorTextName);
    field.errorText->setVisible(false);
}

EmailForm::Field EmailForm::fieldOf(const engine::ui::EditBox* box)
{
    if (box == _emailBox)
        return emailField();
    return box == _passwordBox ? passwordField() : passwordCheckField();
}

void EmailForm::setEmail(const std::string& email)
{
    _email = email;
    _emailBox->setText(email);
}

void EmailForm::editBoxEditingDidBegin(engine::ui::EditBox* box)
{
    if (!fieldOf(box).text.empty())
        return;
    box->setText("");
    box->setPassword(box != _emailBox);
}

void EmailForm::OnEditBoxTextUpdated(engine::ui::EditBox* box)
{
    const Field field = fieldOf(box);
    field.text = box->getText();

    if (field.text.empty()) {
        box->setPassword(false);
        field.box->resetToDefaultText();
        field.errorText->setVisible(false);
    } else if (box == _emailBox) {
        verifyEmailAddress();
    } else {
        if (box == _passwordBox)
            verifyPassword();
        if (joins() && !_passwordCheck.empty())
            verifyPasswordMatch();
    }
}

bool EmailForm::verify()
{
    return verifyEmailAddress() && verifyPassword() && (!joins() || verifyPasswordMatch());
}

bool EmailForm::verifyEmailAddress()
{
    return judge(isAcceptableEmail(_email), _emailErrorText, "EMAIL_FORMAT_ERROR");
}

bool EmailForm::verifyPassword()
{
    return judge(isAcceptablePassword(_password), _passwordErrorText, "PASSWORD_LIMIT");
}

bool EmailForm::verifyPasswordMatch()
{
    return judge(_password == _passwordCheck, _passwordCheckErrorText, "PASSWORD_NOT_EQUAL");
}

void EmailForm::showAuthError(int code)
{
    const std::string key = formatText("AUTH_ERROR_%d", code);
    if (std::ranges::count(kEmailErrors, code))
        showEmailError(uiText(key));
    else if (std::ranges::count(kPasswordErrors, code))
        showError(_passwordErrorText, uiText(key));
    else
        showEmailError(formatText("%s [%d]", uiText(joins() ? "JOIN_FAIL_UNKNOWN" : "LOGIN_FAIL_UNKNOWN"), code));
}

void EmailForm::showEmailError(const std::string& text)
{
    showError(_emailErrorText, text);
}
