/*
 * Adds language buttons, a generated code and a pair of dates to an operator's record form.
 * Choosing a language changes the working language in the user store and makes a new code from it.
 * The dates come in through onBoxChecked once their boxes are accepted, and
 * validateAllEditBoxTexts then compares the two. Set-up, a new record and validation each run the
 * RecordEditor step first and build on its result.
 */
#include "game/screens/operator/AnnouncementEditor.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/UtilManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 2> kLanguageCodes{"ko", "en"};

} // namespace

void AnnouncementEditor::SetupKanvoScene()
{
    RecordEditor::SetupKanvoScene();
    // A form may do without this text: setCode tests the pointer before it writes.
    _textCode = find<engine::ui::Text>("text_code");
    _languageButtons =
        bindChoices("node_language", kLanguageCodes.size(), [this](int index) { onButtonLanguage(index); });
    setupEditBoxUiComponent(m_sendDateBox, "node_send_date", {}, BoxRules::kDateLength, BoxRules::date);
    setupEditBoxUiComponent(m_expireDateBox, "node_expiration_date", {}, BoxRules::kDateLength, BoxRules::date);
}

AnnouncementEditor::Buttons AnnouncementEditor::bindChoices(std::string_view nodeName, int count,
                                                            const std::function<void(int)>& onChoice)
{
    Buttons buttons;
    for (int index = 0; index < count; ++index) {
        buttons.push_back(requireChild<engine::ui::Widget>(find(nodeName), formatText("btn_%d", index)));
        // The callback keeps its own copies of onChoice and index, because it runs long after this
        // loop has ended.
        onButton(buttons.back(), [onChoice, index] { onChoice(index); });
    }
    return buttons;
}

void AnnouncementEditor::markChoice(const Buttons& buttons, int chosen)
{
    // An index that matches no button leaves the whole row enabled.
    for (int index = 0; engine::ui::Widget * button : buttons) {
        const bool isChosen = index++ == chosen;
        button->setEnabled(!isChosen);
        button->setBright(!isChosen);
    }
}

void AnnouncementEditor::onButtonNew()
{
    RecordEditor::onButtonNew();
    _sendDate = 0;
    _expireDate = 0;
    // The other editor may have changed the language meanwhile.
    const auto working = std::ranges::find(kLanguageCodes, userStore().common.language);
    // A language outside the list gives 2, one past the last index, so neither button is marked.
    markChoice(_languageButtons, static_cast<int>(working - kLanguageCodes.begin()));
    setNewCode();
}

void AnnouncementEditor::onButtonLanguage(int index)
{
    markChoice(_languageButtons, index);
    // Not staged: the operator's saved language stays as it is.
    userStore().common.language = kLanguageCodes[index];
    setNewCode();
}

void AnnouncementEditor::setNewCode()
{
    // With the language "en" and the time 1700000000 the code is "en1700000000".
    setCode(userStore().common.language + std::to_string(__UsefulFunction::getCurrentTime()));
}

void AnnouncementEditor::setCode(const std::string& code)
{
    _code = code;
    if (_textCode)
        _textCode->setText(code);
}

void AnnouncementEditor::setDates(int sendDate, int expireDate)
{
    setBoxText(m_sendDateBox, UtilManager::convertTimetToYYMMDD(sendDate));
    setBoxText(m_expireDateBox, UtilManager::convertTimetToYYMMDD(expireDate));
}

void AnnouncementEditor::onBoxChecked(int type, const EditBoxUiComponent& component)
{
    // A refused text leaves the date that was accepted last in place.
    if (!component.isValid)
        return;
    if (type == m_sendDateBox)
        _sendDate = component.number;
    else if (type == m_expireDateBox)
        _expireDate = component.number;
}

void AnnouncementEditor::validateAllEditBoxTexts()
{
    // The base step judges each box by itself. Its verdicts are needed here, as two dates can only
    // be compared when both are valid.
    RecordEditor::validateAllEditBoxTexts();
    EditBoxUiComponent& send = box(m_sendDateBox);
    const EditBoxUiComponent& expire = box(m_expireDateBox);
    // Equal dates pass. With 251231 as send date and 251230 as expiration date, the send box is
    // the one refused. A box that was already refused keeps its own message.
    if (send.isValid && expire.isValid && expire.number < send.number)
        send.apply(BoxVerdict::refuse(send.text, "send date > expiration date"));
}
