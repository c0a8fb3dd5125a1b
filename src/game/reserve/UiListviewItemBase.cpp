/*
 * Builds an item's content on the first load and refills it only when stale, with one flag for
 * each step.
 */
#include "game/reserve/UiListviewItemBase.h"

#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/Widget.h"

void UiListviewItemBase::AddButtonClickCallback(const std::string& childName, ButtonCallback callback)
{
    m_buttonCallbacks[childName] = std::move(callback);
}

void UiListviewItemBase::LoadResource(const engine::ui::Widget* model)
{
    if (!m_resourceInited) {
        // The copy goes in first, so InitResource and the button search can find its children.
        m_holder->addChild(model->clone());
        InitResource();
        // Each button keeps its own copy of the callback.
        for (const auto& [name, callback] : m_buttonCallbacks)
            if (auto* button = requireChild<engine::ui::Widget>(m_holder, name))
                button->setOnClick([callback](engine::ui::Widget* sender) { callback(sender); });
        UiUtil::autoInstallConstLabel(m_holder);
        m_resourceInited = true;
    }
    if (!m_resourceLoaded) {
        UpdateResource();
        m_resourceLoaded = true;
    }
}

// Does nothing before the first load, or between Clear and the next load.
void UiListviewItemBase::UpdateResourceManually()
{
    if (m_resourceLoaded)
        UpdateResource();
}
