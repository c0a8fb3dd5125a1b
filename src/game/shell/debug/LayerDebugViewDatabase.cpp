/*
 * Runs the database panel and the account buttons of the overlay. The two edit boxes report to
 * OnEditBoxTextUpdated(), which copies their text into m_path and m_value, and the buttons work
 * from those copies and not from the boxes. Each button that uses the typed path goes through
 * checkTestPath() first; the setters convert the value text and share setAtTestPath().
 */
#include "game/shell/debug/LayerDebugView.h"

#include "framework/util/UsefulFunction.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"
#include "platform/protocol/Variant.h"

#include <cstdlib>

namespace {

constexpr int kFieldLength = 200;

// Fetched anew for each use, so no pointer is kept here. The manager has to exist by the time a
// button is pressed.
FirebaseDbManager& database()
{
    return *UserInfoManager::getFirebaseDbManager();
}

} // namespace

void LayerDebugView::bindDbTest()
{
    showDbTest(false);
    setText("text_uid", "<Reserved Texts>\n$uid");
    m_path.box = createField("node_path", "/");
    m_value.box = createField("node_value", "");
}

UiEditBox* LayerDebugView::createField(std::string_view holderName, const std::string& defaultText)
{
    const engine::Node* holder = find(holderName);
    auto* area = requireChild<engine::ui::ImageView>(holder, "img_editbox_rect");
    auto* sample = requireChild<engine::ui::Text>(holder, "text_editbox_font");
    // A missing holder, area or sample gives no box, and the field's pointer stays null.
    UiEditBox* box = area && sample ? UiEditBox::create(area) : nullptr;
    if (!box)
        return nullptr;

    box->setName("edit_box");
    box->setEditBoxFontStyle(sample);
    // The sample only lends its font, so it is removed once the style has been taken from it.
    sample->removeFromParent();
    area->getParent()->addChild(box);
    box->setDelegate(this);
    box->setMaxLength(kFieldLength);
    box->setDefaultText(defaultText);
    return box;
}

void LayerDebugView::OnEditBoxTextUpdated(engine::ui::EditBox* box)
{
    // Two boxes share this delegate, so whichever is not the path box is taken for the value box.
    Field& field = box == m_path.box ? m_path : m_value;
    field.text = box->getText();
    // Only the box goes back to its default text; the copy in the field stays empty.
    if (field.text.empty())
        field.box->resetToDefaultText();
}

void LayerDebugView::onButtonToggleDbTest()
{
    if (const engine::Node* panel = find("img_db_test_bg"))
        showDbTest(!panel->isVisible());
}

// The answers arrive in the log, so that is brought above the panel.
void LayerDebugView::showDbTest(bool shown)
{
    setShown("img_db_test_bg", shown);
    if (engine::Node* logs = find("node_logs"))
        logs->setZOrder(shown ? 1 : 0);
}

void LayerDebugView::onButtonSignOut()
{
    database().signOut();
}

void LayerDebugView::onButtonRemoveDb()
{
    // Without an id the path would name every player's record.
    const std::string& uid = userStore().common.uid;
    if (uid.empty())
        return;

    // Counted only with an id present. The first press asks for confirmation, the second writes
    // null, which removes the record in Firebase: id "abc" clears "/users/abc". Later presses
    // match neither case.
    ++m_removeDbPresses;
    if (m_removeDbPresses == 1)
        engine::System::showMessageBox("Touch one more to remove DB!", "Remove DB");
    else if (m_removeDbPresses == 2)
        database().setValue("/users/" + uid, firebase::Variant::Null());
}

// The database manager stops the application for a path that is not absolute.
bool LayerDebugView::checkTestPath() const
{
    // An empty path fails as well, and the caller then does nothing beyond the message in the log.
    const bool isAbsolute = m_path.text.starts_with('/');
    if (!isAbsolute)
        debugLog(DebugLogType::Error, SubDebugLogType::FIREBASE, "Type a path that begins with `/`.");
    return isAbsolute;
}

void LayerDebugView::setAtTestPath(const firebase::Variant& value)
{
    if (checkTestPath())
        database().setValue(m_path.text, value);
}

void LayerDebugView::onButtonDbPush()
{
    if (checkTestPath())
        database().push(m_path.text);
}

void LayerDebugView::onButtonDbAddListener()
{
    if (checkTestPath())
        database().addListener(m_path.text);
}

void LayerDebugView::onButtonDbQuery()
{
    if (checkTestPath())
        database().queryValue(m_path.text);
}

void LayerDebugView::onButtonDbSetVector()
{
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(m_value.text, numbers);
    // The list holds int, so only whole numbers reach the database this way.
    setAtTestPath(firebase::Variant::Vector(numbers.begin(), numbers.end()));
}

void LayerDebugView::onButtonDbSetString()
{
    setAtTestPath(m_value.text);
}

void LayerDebugView::onButtonDbSetBool()
{
    const std::string& text = m_value.text;
    // The match is exact: "True" or a trailing space is refused with a message and nothing is
    // written.
    if (text == "true" || text == "1")
        setAtTestPath(true);
    else if (text == "false" || text == "0")
        setAtTestPath(false);
    else
        debugLog(DebugLogType::Error, SubDebugLogType::FIREBASE, "You can use `true`, `false`, `1`, `0`.");
}

void LayerDebugView::onButtonDbSetInt()
{
    // strtoll() reads as far as it can: "12abc" writes 12, and text without a leading number
    // writes 0.
    setAtTestPath(std::strtoll(m_value.text.c_str(), nullptr, 10));
}

void LayerDebugView::onButtonDbSetDouble()
{
    // Likewise "1.5x" writes 1.5 and "abc" writes 0.
    setAtTestPath(std::strtod(m_value.text.c_str(), nullptr));
}

void LayerDebugView::onButtonGoOffline()
{
    database().goOffline();
}

void LayerDebugView::onButtonGoOnline()
{
    database().goOnline();
}
