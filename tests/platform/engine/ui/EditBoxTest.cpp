/*
 * Drives an edit box by taps, typed text and keys, and compares what its delegate, a button and a
 * key listener on the root hear. All of them append to one string, so the order between them is
 * tested as well.
 */
#include "platform/engine/ui/EditBox.h"

#include "platform/engine/services/System.h"
#include "support/engine/SceneFileFixture.h"

using namespace engine;
using namespace engine::ui;

class EditBoxTest : public SceneFileFixture, protected EditBoxDelegate {
protected:
    void SetUp() override
    {
        SceneFileFixture::SetUp();
        show(R"(<edit name="box" max="5"/><btn name="ok" at="0,-200"/>)");
        box = find<EditBox>("box");
        box->setDelegate(this);
        find<Widget>("ok")->setOnClick([this](Widget*) { heard += "click;"; });
        root->listen<KeyListener>()->onReleased = [this](Key) { heard += "key;"; };
    }

    static void press(Key key)
    {
        input().keyPressed(key);
        input().keyReleased(key);
    }

    void editBoxEditingDidBegin(EditBox*) override { heard += "began;"; }
    void editBoxTextChanged(EditBox*, const std::string& text) override { heard += text + ";"; }
    void editBoxEditingDidEnd(EditBox*) override { heard += "ended;"; }
    void editBoxReturn(EditBox*) override { heard += "return;"; }

    EditBox* box = nullptr;
    std::string heard;
};

TEST_F(EditBoxTest, ReturnsBeforeTheClickThatTakesTheFocus)
{
    // Text set by code is not reported: the first change heard is "ab".
    box->setText("a");
    tap(box);
    input().textTyped("b");
    input().textComposing("한");
    tap(find("ok"));
    // The touch on the button ends editing first, so a click handler finds the finished text,
    // unfinished composition included.
    EXPECT_EQ(heard, "began;ab;ab한;ended;return;click;");
}

TEST_F(EditBoxTest, EditsByCharactersUpToTheLimitAndSwallowsKeys)
{
    tap(box);
    input().textTyped("가나다");
    press(Key::Left);
    press(Key::Backspace);
    // Left and Backspace have removed 나 and left the caret between 가 and 다. Three of five
    // characters are still free, so the paste drops the line break and keeps 123; the x then
    // changes nothing and is not reported. No "key;" is heard, as the box keeps the keys to
    // itself.
    System::setClipboard("1\n23456");
    press(Key::Paste);
    input().textTyped("x");
    press(Key::Back);
    EXPECT_EQ(heard, "began;가나다;가다;가123다;ended;return;");
}

TEST_F(EditBoxTest, EnterBreaksTheLineOnlyInAMultiLineBox)
{
    box->setMultiLine(true);
    tap(box);
    press(Key::Enter);
    EXPECT_EQ(box->getText(), "\n");
    box->setMultiLine(false);
    press(Key::Enter);
    EXPECT_FALSE(box->isEditing());
}

TEST_F(EditBoxTest, GivesTheKeyboardUpWhenHiddenOrRemoved)
{
    tap(box);
    root->setVisible(false);
    // Hiding is given steps to take effect, whereas removal below must free the focus at once.
    step(2);
    EXPECT_EQ(input().getFocus(), nullptr);
    box->beginEditing();
    box->removeFromParent();
    EXPECT_EQ(input().getFocus(), nullptr);
}
