/*
 * Files popups by name and keeps those that are shown in a stack sorted by priority, then by age.
 * AddPopup only files a popup and holds a reference; ShowPopup puts it on the stack, and
 * takeOffStack is the common way off it. The hiding methods differ in how they wake the screen
 * that is uncovered. Popups may show or hide others from their callbacks, so walks use copies and
 * membership is checked again after calls.
 */
#include "game/shell/SceneBase.h"

#include "game/core/DebugLog.h"
#include "game/shell/LayerBase.h"

#include <algorithm>

namespace {

// The base steps run even for a screen whose override leaves them out.
void resumeFully(LayerBase* screen)
{
    // A screen that does not override OnResume, or whose override calls the base, runs the base
    // steps twice, so they must bear repetition.
    screen->LayerBase::OnResume();
    screen->OnResume();
}

} // namespace

void SceneBase::AddPopup(const std::string& name, LayerBase* popup)
{
    if (m_filedPopups.contains(name)) {
        // A second popup under the same name is reported and then takes the name over. The earlier
        // one stays referenced until CleanScene.
        debugLog(DebugLogType::Error, SubDebugLogType::OUT_GAME,
                 "MEMORY LEAK!!!\r\n * already added popup key!\r\n > popup key : %s\r\n > file : %s\r\n > line : "
                 "%d\r\n > function : %s",
                 name.c_str(), __FILE__, __LINE__, __func__);
    }
    m_filedPopups[name] = popup;
    if (popup) {
        m_keptPopups.emplace_back(popup);
        popup->SetLayerName(name);
    }
}

LayerBase* SceneBase::GetPopup(const std::string& name) const
{
    const auto found = m_filedPopups.find(name);
    return found == m_filedPopups.end() ? nullptr : found->second;
}

LayerBase* SceneBase::GetTopPopup() const
{
    // The map ascends by priority, so its last level is the highest and the back of that level the
    // newest. This relies on no level ever being left empty.
    return m_shownPopups.empty() ? nullptr : m_shownPopups.rbegin()->second.back();
}

SceneBase::Popups SceneBase::shownPopups(Age order) const
{
    Popups all;
    for (const auto& [priority, popups] : m_shownPopups) {
        if (order == Age::OldestFirst)
            all.insert(all.end(), popups.begin(), popups.end());
        else
            all.insert(all.end(), popups.rbegin(), popups.rend());
    }
    return all;
}

bool SceneBase::IsPopupShown(const LayerBase* popup) const
{
    return std::ranges::any_of(m_shownPopups, [popup](const auto& level) {
        return std::ranges::find(level.second, popup) != level.second.end();
    });
}

void SceneBase::ShowPopup(const std::string& name, LayerZOrderPriority priority)
{
    LayerBase* popup = GetPopup(name);
    if (!popup)
        return;

    Popups& level = m_shownPopups[priority];
    // Only the newest popup of the same priority is hidden; lower levels stay visible.
    if (popup->IsBackLayerHide() && !level.empty())
        level.back()->setVisible(false);
    // On the stack before OnEnter, so that a popup closing itself there is found and removed. That
    // may also erase this level from the map, so the reference must not be used after OnEnter.
    level.push_back(popup);

    popup->LayerBase::OnEnter();
    popup->OnEnter();
    // It may have closed itself at once.
    if (IsPopupShown(popup))
        popup->setVisible(true);

    // Renumbers all shown popups. With A low, B high and then C low, the order is A 0, C 1, B 2,
    // so the new C lies below B.
    int z = 0;
    for (LayerBase* shown : shownPopups(Age::OldestFirst))
        shown->setZOrder(z++);
}

void SceneBase::takeOffStack(LayerBase* popup)
{
    // OnHide runs while the popup is still on the stack.
    popup->OnHide();
    popup->setVisible(false);
    for (auto& [priority, popups] : m_shownPopups)
        std::erase(popups, popup);
    // An empty level would break GetTopPopup, which takes the back of the last one, and
    // HasVisiblePopup, which only looks at the map.
    std::erase_if(m_shownPopups, [](const auto& level) { return level.second.empty(); });
}

bool SceneBase::HideTopPopup()
{
    postMessage("HIDE_POPUP_EXIT");

    LayerBase* hidden = GetTopPopup();
    if (!hidden)
        return false;
    // The popup refuses to go, but the back event counts as used up.
    if (!hidden->IsBackKeyResponse())
        return true;

    // Both answers are taken before OnHide runs, so nothing it changes can affect how the
    // uncovered screen is treated.
    const bool resumes = hidden->IsOnResumeCallHide();
    const bool hidBackLayer = hidden->IsBackLayerHide();
    takeOffStack(hidden);
    OnHidePopUp();

    if (LayerBase* uncovered = GetTopPopup()) {
        if (resumes)
            resumeFully(uncovered);
        else
            uncovered->SetupTooltips();
        // Resuming may have closed the uncovered popup, which must then stay invisible.
        if (hidBackLayer && IsPopupShown(uncovered))
            uncovered->setVisible(true);
        uncovered->Invalidate();
    } else if (resumes) {
        resumeFully(m_baseLayer);
    } else {
        m_baseLayer->SetupTooltips();
    }
    hidden->OnHiddenByBackEvent();
    return true;
}

void SceneBase::HidePopup(const std::string& name, bool resume)
{
    if (LayerBase* popup = GetPopup(name))
        HidePopup(popup, resume);
}

void SceneBase::HidePopup(LayerBase* popup, bool resume)
{
    const LayerBase* formerTop = GetTopPopup();
    if (!formerTop)
        return;

    // Asked of the top popup even when a lower one is being hidden.
    const bool topResumesFully = formerTop->IsOnResumeCallHide();
    // A popup that is not shown is not hidden again, but OnHidePopUp and the resume steps below
    // still run.
    if (IsPopupShown(popup))
        takeOffStack(popup);
    OnHidePopUp();

    if (resume) {
        resumeAfterHide(popup, popup == formerTop, topResumesFully);
    } else if (LayerBase* top = GetTopPopup()) {
        top->OnResumeTooltip();
        top->OnResume();
        if (IsPopupShown(top))
            top->setVisible(true);
    } else {
        m_baseLayer->LayerBase::OnResume();
    }
}

void SceneBase::resumeAfterHide(const LayerBase* hidden, bool wasTop, bool fully)
{
    LayerBase* top = GetTopPopup();
    // That was the last popup, so the base screen is uncovered.
    if (!top) {
        if (fully)
            resumeFully(m_baseLayer);
        m_baseLayer->SetupTooltips();
        return;
    }

    // Hiding a popup from beneath the top leaves the top where it was, so it only gets its
    // tooltips back.
    if (wasTop && fully)
        resumeFully(top);
    else
        top->OnResumeTooltip();
    if (wasTop && hidden->IsBackLayerHide() && IsPopupShown(top))
        top->setVisible(true);
}

void SceneBase::HideAllPopup()
{
    for (LayerBase* popup : shownPopups(Age::OldestFirst)) {
        // The OnHide of one popup may have taken others off the stack already.
        if (IsPopupShown(popup))
            takeOffStack(popup);
    }
    // Called once for the whole sweep, even if nothing was shown. The base screen is not resumed
    // here.
    OnHidePopUp();
}

bool SceneBase::PopupBackEvent()
{
    LayerBase* front = HasVisiblePopup() ? GetTopPopup() : m_baseLayer.get();
    return front && front->BackEventCallback();
}

bool SceneBase::PopupHandleMessage(const MessagePtr& message)
{
    const Popups popups = shownPopups(Age::NewestFirst);
    // With two or more popups shown, a back click takes the ordinary walk below, and the first
    // popup to answer true ends it.
    if (popups.size() == 1 && isMessage(message, "BACK_BUTTON_CLICK")) {
        // The base screen goes on to handle it too, and refreshes itself.
        popups.front()->HandleMessage(message);
        return false;
    }
    return std::ranges::any_of(popups,
                               [&](LayerBase* popup) { return IsPopupShown(popup) && popup->HandleMessage(message); });
}
