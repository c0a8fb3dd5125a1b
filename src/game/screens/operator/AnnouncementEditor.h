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
    // Keeps the accepted dates; an editor that keeps more calls this too.
    void onBoxChecked(int type, const EditBoxUiComponent& component) override;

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

protected:
    // The record's code: the working language and the time it was made.
    std::string _code;
    engine::ui::Text* _textCode = nullptr;
    Buttons _languageButtons;
    // Local midnights of the accepted dates.
    int _sendDate = 0;
    int _expireDate = 0;
};
