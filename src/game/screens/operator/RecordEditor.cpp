/*
 * Drives an editor of server records, leaving the record itself to its subclass. A record picked
 * in the list popup comes back as a message, fills the boxes and is checked at once. Register and
 * remove start a write and raise the networking layer, which OperatorForm::HandleMessage lowers
 * when the write is answered.
 */
#include "game/screens/operator/RecordEditor.h"

namespace {

constexpr int kKeyBox = 0;

} // namespace

void RecordEditor::SetupKanvoScene()
{
    OperatorForm::SetupKanvoScene();
    onButton("btn_list", [this] { onButtonList(); });
    onConfirmedButton("btn_new", [this] { onButtonNew(); });
    onConfirmedButton("btn_register", [this] { onButtonRegister(); });
    onConfirmedButton("btn_remove", [this] { onButtonRemove(); });
}

void RecordEditor::SetData(const ScreenData*)
{
    onButtonNew();
}

bool RecordEditor::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "selected_list_index_of_server_data"))
        return OperatorForm::HandleMessage(message);
    // Filling sets text only; without this check the boxes would keep the verdicts of their former
    // contents, and remove relies on that of box 0.
    if (fillFromRecord(messageArgument(message, 0).GetInt()))
        validateAllEditBoxTexts();
    return true;
}

void RecordEditor::onButtonNew()
{
    setState({});
    resetAllEditBoxes();
}

void RecordEditor::onButtonList() const
{
    LayerManager::Show("LayerServerListSelectPopup", {{"server_data_type", m_traits.dataType}});
}

void RecordEditor::onButtonRegister()
{
    setState("trying...");
    if (!requireValidBoxes())
        return;
    writeRecord();
    SetNetworkingLayerVisible(true);
}

void RecordEditor::onButtonRemove()
{
    setState("trying...");
    // Uses the last verdict without checking again, and ignores the other boxes, since erasing
    // needs only the key.
    if (!box(kKeyBox).isValid) {
        refuse(m_traits.nothingToRemove);
        return;
    }
    eraseRecord();
    SetNetworkingLayerVisible(true);
}

std::string RecordEditor::itemListText(const std::map<ItemIndex, int>& items)
{
    std::string text;
    for (const auto& [item, count] : items)
        text += formatText("%s%d %d", text.empty() ? "" : " ", item, count);
    return text;
}

std::string RecordEditor::userListText(const std::set<std::string>& users)
{
    std::string text;
    for (const std::string& user : users)
        text += (text.empty() ? "" : " ") + user;
    return text;
}
