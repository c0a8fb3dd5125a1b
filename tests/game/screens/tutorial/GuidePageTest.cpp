/*
 * Opens the tutorial layer once for each kind of page, text and image, and compares world boxes to
 * see that the hint lies within its page.
 */
#include "platform/engine/scene/Node.h"
#include "support/game/DrivenGame.h"

namespace {

struct GuidePage {
    // Arguments appended to the open command; the two fields below are node paths under the layer.
    const char* data;
    const char* page;
    const char* hint;
};

class GuidePageTest : public DrivenGame, public testing::WithParamInterface<GuidePage> {};

// The hint to tap on stays inside its page: below it, it lay over the battle's command tabs, text on text.
TEST_P(GuidePageTest, HintToTapOnLiesInsideThePage)
{
    const GuidePage& page = GetParam();
    run("sign-in");
    run(std::string("open LayerTutorialNavigation ") + page.data + "\nwait 3");

    const engine::Rect pageBox = shown(std::string("LayerTutorialNavigation/") + page.page).getWorldBox();
    const engine::Rect hintBox = shown(std::string("LayerTutorialNavigation/") + page.hint).getWorldBox();
    // An empty hint box would pass the next check without proving anything.
    EXPECT_GT(hintBox.size.width, 0);
    // The intersection equals the hint's box just when no part of the hint sticks out.
    EXPECT_EQ(pageBox.intersection(hintBox), hintBox);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, GuidePageTest,
    testing::Values(GuidePage{"type=desc title_key=TUTO_UPGRADE_TITLE desc_key=TUTO_UPGRADE_DESC", "img_desc",
                              "img_desc/text_continue"},
                    GuidePage{"type=image image_path=tutorial/master_tower.png desc_key=TUTO_MASTER_TOWER_DESC",
                              "node_image", "node_image/text_continue_image"}));

} // namespace
