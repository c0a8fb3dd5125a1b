/*
 * Drives a row of radio buttons and the pages behind them. SetupKanvoScene pairs each button with
 * its container and background by index; a tap or OpenTabPage then sets the current tab, swaps
 * background and container, makes the page if there is none yet and enters it. m_currentTab and
 * m_previousTab carry the state between these steps, so SetLastSelectedTabIndex must run before
 * OnTabButtonTouched, which hides the previous tab. Messages and OnResume reach the current page
 * only, while updates and OnHide go to every page made so far.
 */
#include "game/screens/lobby/LayerTabControl.h"

#include "game/data/UtilManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"

namespace {

constexpr const char* kTabGroup = "tab_group";
constexpr const char* kTabClickPrefix = "__tap__";

// Tab 2 is clicked as "__tap__2", and OnBtnClick takes the index back out of this name.
std::string tabClickName(int index)
{
    return kTabClickPrefix + std::to_string(index);
}

void setVisibleIfPresent(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

} // namespace

void LayerTabControl::SetupKanvoScene()
{
    const engine::Node* control = find("tab_control");
    const engine::Node* buttons = requireChild(control, "buttons");
    engine::Node* tabsNode = requireChild(control, "tabs");
    if (!buttons || !tabsNode)
        return;

    const bool hasBackgrounds = control->findChild("bgs") != nullptr;
    for (int index = 0; index < buttons->getChildCount(); ++index) {
        const std::string number = std::to_string(index);
        auto* button = findChild<engine::ui::ImageView>("button" + number);
        // The record is added even when the button is missing, so that the indexes stay in step
        // with the numbers in the node names.
        m_tabs.push_back({.background = hasBackgrounds ? findChild("bg" + number) : nullptr,
                          .container = findChild("tab" + number),
                          .button = button});
        if (engine::verify(button))
            AddRadioButton(kTabGroup, button, tabClickName(index));
    }
    completeContainers(tabsNode);
}

// A container that the scene file lacks stands where the first placed one before it does.
void LayerTabControl::completeContainers(engine::Node* tabsNode)
{
    engine::Vec2 position;
    for (Tab& tab : m_tabs) {
        if (!tab.container) {
            tab.container = tabsNode->add<engine::Node>();
            tab.container->setPosition(position);
            continue;
        }
        // Taken once, from the first container that is not at the default position. With "tab0" at
        // (10, 20) and no "tab1", the new container for tab 1 stands at (10, 20) too.
        if (position == engine::Vec2())
            position = tab.container->getPosition();
        if (engine::Node* placeholder = tab.container->findChild("dummy"))
            placeholder->removeFromParent();
    }
}

// Enters by the same path as a tap. The index equals m_currentTab, so the page gets OnEnter
// without an OnHide before it.
void LayerTabControl::OnEnter()
{
    ResetRadioGroup(kTabGroup);
    SetRadioButtonTouched(kTabGroup, tabClickName(m_currentTab));
    OnBtnClick(nullptr, tabClickName(m_currentTab), {});
}

bool LayerTabControl::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name.find(kTabClickPrefix) == std::string::npos)
        return false;

    const int index = UtilManager::ExtractNumberFromString(name);
    if (!CheckTabButtonTouchable(index))
        return false;
    // This must precede SetLastSelectedTabIndex, which replaces m_currentTab. A tap on the open
    // tab skips OnHide but still runs the page's OnEnter again.
    if (LayerBase* left = GetTabPage(m_currentTab); left && index != m_currentTab)
        left->OnHide();
    SetLastSelectedTabIndex(index);
    OnTabButtonTouched(index, nullptr);
    OnTabPageOpened(m_currentTab);
    return false;
}

void LayerTabControl::OpenTabPage(int index, const ScreenData* data)
{
    if (!CheckTabButtonTouchable(index))
        return;
    SetRadioButtonTouched(kTabGroup, tabClickName(index));
    SetLastSelectedTabIndex(index);
    OnTabButtonTouched(index, data);
    OnTabPageOpened(m_currentTab);
}

void LayerTabControl::SetLastSelectedTabIndex(int index)
{
    // Opening the current tab again leaves m_previousTab alone, so the two never become equal and
    // hiding the previous tab cannot hide the open one. Opening 2 twice after 0 leaves 2 as
    // current and 0 as previous.
    if (index != m_currentTab)
        m_previousTab = std::exchange(m_currentTab, index);
}

void LayerTabControl::OnTabButtonTouched(int index, const ScreenData* data)
{
    showBackground(index);
    if (!isTab(index))
        return;

    if (isTab(m_previousTab))
        m_tabs[m_previousTab].container->setVisible(false);
    m_tabs[index].container->setVisible(true);

    if (!m_tabs[index].page)
        createPage(index);
    if (LayerBase* page = m_tabs[index].page) {
        if (data)
            page->SetData(data);
        page->OnEnter();
    }
}

// A tab without a background of its own shows the first tab's.
void LayerTabControl::showBackground(int index)
{
    engine::Node* background = isTab(index) ? m_tabs[index].background : nullptr;
    if (!background && isTab(0))
        background = m_tabs.front().background;
    if (!background)
        return;
    // Hide first, then show: going from tab 0 to a tab without a background, both steps touch the
    // same node, which has to end up visible.
    if (isTab(m_previousTab))
        setVisibleIfPresent(m_tabs[m_previousTab].background, false);
    background->setVisible(true);
}

// The tab's page name goes to a holder, since the page itself keeps its class name like every screen.
void LayerTabControl::createPage(int index)
{
    auto* holder = m_tabs[index].container->add<engine::Node>();
    holder->setName(CreateTabPageName(index));
    m_tabs[index].page = AddTabPage(index, holder);
    // When AddTabPage answers null, the empty holder goes as well; the page stays null, so the
    // next opening tries again.
    if (!m_tabs[index].page)
        holder->removeFromParent();
}

std::string LayerTabControl::CreateTabPageName(int index)
{
    return "__tab_page__" + std::to_string(index);
}

void LayerTabControl::autoUpdate(float dt)
{
    for (const Tab& tab : m_tabs) {
        if (tab.page)
            tab.page->autoUpdate(dt);
    }
}

void LayerTabControl::OnHide()
{
    for (const Tab& tab : m_tabs) {
        if (tab.page)
            tab.page->OnHide();
    }
}

void LayerTabControl::OnResume()
{
    if (LayerBase* page = GetTabPage(m_currentTab))
        page->OnResume();
}

bool LayerTabControl::HandleMessage(const MessagePtr& message)
{
    LayerBase* page = GetTabPage(m_currentTab);
    return page && page->HandleMessage(message);
}

engine::Node* LayerTabControl::GetTabButtonNode(int index) const
{
    engine::Node* button = isTab(index) ? m_tabs[index].button : nullptr;
    engine::verify(button);
    return button;
}

void LayerTabControl::SetTabButtonText(int index, const std::string& text)
{
    // The text is set through the tab's click name; the node is fetched only to check that the tab
    // has a button.
    if (GetTabButtonNode(index))
        SetRadioButtonText(tabClickName(index), text);
}
