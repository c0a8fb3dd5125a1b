/*
 * Drives the popups for questions, prices and typed input through real taps, using a small popup
 * table of its own. Each test shows a row of that table by its key, presses a button or sends the
 * back event, and then reads the answers collected by the callbacks. The common popup animates, so
 * tests wait before pressing and before checking that it is gone. The main rule under test is that
 * a popup gives its answer once, whichever way it closes.
 */
#include "ShellFixture.h"

#include "game/shell/popups/LayerCommonInputPopup.h"
#include "game/shell/popups/LayerCommonPopup.h"
#include "game/shell/popups/LayerCommonPopupWithAsset.h"
#include "platform/engine/ui/Text.h"

namespace {

class CommonPopup : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The doubled backslash leaves the two characters \n in the table text, and the popup
        // turns them into a line break.
        installTable(tables().m_popupList,
                     {": Key=__DO_NOT_DELETE_THIS_LINE__; Type=OK",
                      ": Key=ask; Type=OKCANCEL CLOSE; Caption_g=Shop; Message_g=Buy %s\\nfor %s?",
                      ": Key=tell; Type=OK CLOSE; Caption_g=News; Message_g=Done",
                      ": Key=mute; Type=HIDEALL; Message_g=Wait",
                      ": Key=name; Type=OK; Caption_g=Name; Message_g=Who are you?"});
    }

    // Answers are appended, not assigned, so a callback that ran twice would show up as "okok".
    PopupCallback note(const std::string& answer)
    {
        return [this, answer] { answers += answer; };
    }

    static std::string textOf(const LayerBase* screen, std::string_view name)
    {
        return screen->find<engine::ui::Text>(name)->getText();
    }

    LayerCommonPopup* popup() { return scene->GetCommonPopup(); }

    void press(std::string_view button)
    {
        // Half a second lets the opening animation finish, so that the tap reaches the button.
        wait(0.5f);
        tap(popup()->find(button));
    }

    std::string answers;
};

// Closing without a choice means "cancel" where there is a cancel button and "ok" where OK is the
// sole choice. The popup of type HIDEALL hides without an answer.
TEST_F(CommonPopup, EveryWayOutGivesOneAnswer)
{
    const std::array<std::string, 3> cases[] = {
        {"ask", "okBtn1", "ok"},  {"ask", "cancelBtn", "cancel"}, {"ask", "btn_close", "cancel"},
        {"tell", "okBtn0", "ok"}, {"tell", "btn_close", "ok"},    {"ask", "back key", "cancel"},
        {"mute", "back key", ""},
    };
    for (const auto& [key, way, answer] : cases) {
        answers.clear();
        LayerManager::ShowPopup(key, note("ok"), note("cancel"));
        if (way != "back key")
            press(way);
        // After a button this comes in the middle of the closing animation.
        scene->HideTopPopup();
        wait(0.5f);
        EXPECT_EQ(answers, answer) << key << " " << way;
        EXPECT_FALSE(scene->HasVisiblePopup());
    }
}

// The second popup is asked for from within the answer to the first, so finishing the first must
// neither hide the second nor drop its callbacks.
TEST_F(CommonPopup, ACallbackMayAskTheNextQuestion)
{
    LayerManager::ShowPopup("ask", [this] { LayerManager::ShowPopup("tell", note("second")); });
    press("okBtn1");
    wait(0.5f);
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(textOf(popup(), "text_title"), "News");

    press("okBtn0");
    wait(0.5f);
    EXPECT_EQ(answers, "second");
    EXPECT_FALSE(scene->HasVisiblePopup());
}

TEST_F(CommonPopup, ArgumentsFillTheMessageAndTheBoardFitsIt)
{
    // Arguments fill the %s marks in order, numbers included; the surplus "spare" is ignored.
    LayerManager::ShowPopup("ask", {"a sword", -5, "spare"});
    EXPECT_EQ(textOf(popup(), "text_info"), "Buy a sword\nfor -5?");
    const float shortHeight = popup()->find("bg")->getSize().height;

    // A single argument fills the first mark and the second stays as it is. The \n marks inside an
    // argument become line breaks too, which makes the message tall enough to stretch the board.
    LayerManager::ShowPopup("ask", "a\\nvery\\nlong\\nlist\\nof\\nthings");
    wait(0.5f);
    EXPECT_TRUE(textOf(popup(), "text_info").ends_with("things\nfor %s?"));
    EXPECT_GT(popup()->find("bg")->getSize().height, shortHeight);
    const auto boxOf = [this](const char* name) { return popup()->find(name)->getWorldBox(); };
    // With y growing upwards: the title lies above the board, the message starts below the board's
    // top edge, and the button lies under the board.
    EXPECT_GT(boxOf("text_title").minY(), boxOf("img_board").maxY());
    EXPECT_GT(boxOf("img_board").maxY(), boxOf("text_info").maxY());
    EXPECT_GT(boxOf("img_board").minY(), boxOf("okBtn1").maxY());
}

TEST_F(CommonPopup, TheAssetPopupShowsOneOrTwoAmountsAndAnswersAtOnce)
{
    LayerManager::Show(LayerCommonPopupWithAsset::kName);
    auto* priced = dynamic_cast<LayerCommonPopupWithAsset*>(scene->GetTopPopup());
    priced->Show("name", note("ok"), nullptr);
    // With -1 as the third argument one amount is shown; the next call passes 0 there and fills a
    // second one. Amounts get thousands separators.
    priced->SetAssetInfo(0, 1200, -1, 0);
    EXPECT_EQ(textOf(priced, "text_asset_amount"), "1,200");
    priced->SetAssetInfo(0, 1, 0, 25000);
    EXPECT_EQ(textOf(priced, "text_asset_amount_1"), "25,000");
    EXPECT_FALSE(priced->find("img_asset_1")->isVisible());

    // No wait before or after the tap: this popup answers and hides within the tap itself.
    tap(priced->find("okBtn0"));
    EXPECT_EQ(answers, "ok");
    EXPECT_FALSE(scene->HasVisiblePopup());
}

TEST_F(CommonPopup, TheInputPopupHandsOverWhatWasTypedUpToItsLimit)
{
    LayerManager::Show(LayerCommonInputPopup::kName);
    auto* input = dynamic_cast<LayerCommonInputPopup*>(scene->GetTopPopup());
    input->Show(
        "name", [&] { answers = input->GetString(); }, 4);
    wait(0.5f);
    // The tap gives the box the focus, without which typed text would not go there.
    tap(input->find("edit_box"));
    engine::Engine::get().input().textTyped("12%s34");
    tap(input->find("okBtn0"));
    // The limit of 4 cuts "12%s34" to "12%s". The percent sign stays plain text, and the number is
    // read from the leading digits.
    EXPECT_EQ(answers, "12%s");
    EXPECT_EQ(input->GetNumber(), 12);

    // Showing it again clears the old text, and a limit of 0 stands for the default of 20.
    input->Show("name", nullptr, 0);
    EXPECT_EQ(input->GetString(), "");
    EXPECT_EQ(input->find<engine::ui::EditBox>("edit_box")->getPlaceholder(), "Up to 20 characters");
}

} // namespace
