/*
 * Loads script data before each test, and slips a menu-logging screen between a shown root and its
 * parent.
 */
#include "support/game/WidgetFixture.h"

#include "support/game/TableFixture.h"

void WidgetFixture::SetUp()
{
    SceneFileFixture::SetUp();
    tables().LoadScriptData(false);
}

void WidgetFixture::showScreen(const std::string& body)
{
    show(body);
    screen = createScreen<Screen>();
    root->getParent()->addChild(screen);
    screen->addChild(root);
}
