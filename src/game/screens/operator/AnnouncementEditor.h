#pragma once

#include "game/screens/operator/RecordEditor.h"

// What the mail and notice editors add to the form: a record is of one language, has a generated code, and runs from
// a send date to an expiration date. The working language is that of the operator's own record.
class AnnouncementEditor : public RecordEditor {
public:
    void SetupKanvoScene() override;

protected:
    using Buttons = std::vector<engine::ui::Widget*>;

    AnnouncementEditor(const Traits& traits, int sendDateBox, int expireDateBox)
        : RecordEditor(traits), m_sendDateBox(sendDateBox), m_expireDateBox(expireDateBox)
    {
    }

    void onButtonNew() override;
    void validateAllEditBoxTexts() override;

    const std::string& code() const { return m_code; }
    void setCode(const std::string& code);
    void setDates(int sendDate, int expireDate);

    // A row of buttons "btn_0", "btn_1" ... in which the chosen one is disabled.
    Buttons bindChoices(std::string_view nodeName, int count, const std::function<void(int)>& onChoice);
    static void markChoice(const Buttons& buttons, int chosen);

private:
    void onButtonLanguage(int index);
    void setNewCode();

    int m_sendDateBox;
    int m_expireDateBox;
    std::string m_code;
    Buttons m_languageButtons;
};
