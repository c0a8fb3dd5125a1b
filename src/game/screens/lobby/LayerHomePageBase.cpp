/*
 * Moves the home screen from one page to the next with a pair of slides. OpenPage stores the
 * target and its data, starts the closing slide and blocks touches; when that slide ends,
 * OnAniEnded has the home screen open the stored page and lifts the block. The direction of the
 * incoming slide travels in the page data, where SetData picks it up before OnEnter plays it.
 */
#include "game/screens/lobby/LayerHomePageBase.h"

#include "game/screens/lobby/LayerHome.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

constexpr const char* kShowFromRight = "show_from_right";
constexpr const char* kShowFromLeft = "show_from_left";
constexpr const char* kCloseToLeft = "close_to_left";
constexpr const char* kCloseToRight = "close_to_right";
constexpr const char* kOpenAnimationKey = "open_ani_name";
constexpr const char* kPageChangeBlocker = "home_page_change";

} // namespace

LayerHomePageBase::LayerHomePageBase(LayerHome* home, std::string sceneFile, const ScreenOptions& options)
    : LayerBase(std::move(sceneFile), options), m_home(home), m_openAnimation(kShowFromRight)
{
}

void LayerHomePageBase::SetupKanvoScene()
{
    // Without these registrations the end of a slide would go unreported, and the pending page
    // would never open.
    for (const char* slide : {kShowFromRight, kShowFromLeft, kCloseToLeft, kCloseToRight})
        SetAnimationEndCallFunc(slide);
}

void LayerHomePageBase::SetData(const ScreenData* data)
{
    // Data without the key leaves the animation as it was, which is the slide from the right on
    // first use.
    m_openAnimation = readData(data, kOpenAnimationKey, m_openAnimation);
}

void LayerHomePageBase::OnEnter()
{
    LayerBase::OnEnter();
    Play(m_openAnimation);
}

void LayerHomePageBase::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);

    if (name == kShowFromRight || name == kShowFromLeft) {
        OnPageEnterAnimationEnded();
    } else if (isClosingSlide(name) && m_pendingPage != OutgameMenuType::None) {
        // The pending data is passed by address, so it is cleared only after the call.
        m_home->OpenTabPage(LayerHome::ConvertToTabIndex(m_pendingPage), &m_pendingData);
        ClearNextTabInfo();
        m_home->SetTouchBlockerVisible(false, kPageChangeBlocker);
    }
}

void LayerHomePageBase::OpenPage(OutgameMenuType target, const ScreenData* data)
{
    const int current = m_home->GetLastSelectedTabIndex();
    const int next = LayerHome::ConvertToTabIndex(target);
    engine::verify(next != current);

    m_pendingPage = target;
    m_pendingData = data ? *data : ScreenData();
    OnPageHide();

    // Pages lie side by side in index order. Going from index 2 to index 0 closes this page to the
    // right and brings the new one in from the left; going from 2 to 4 does the reverse.
    const bool goesLeft = next < current;
    Play(goesLeft ? kCloseToRight : kCloseToLeft);
    // Written after the caller's data was copied, so it overrides an opening animation given
    // there.
    m_pendingData[kOpenAnimationKey] = goesLeft ? kShowFromLeft : kShowFromRight;
    m_home->SetTouchBlockerVisible(true, kPageChangeBlocker);
}

void LayerHomePageBase::ClearNextTabInfo()
{
    m_pendingPage = OutgameMenuType::None;
    m_pendingData.clear();
}

bool LayerHomePageBase::isClosingSlide(std::string_view animation)
{
    return animation == kCloseToLeft || animation == kCloseToRight;
}
