/*
 * Loads the three tooltip layouts, keeps the table of linked nodes and turns touches into calls on
 * their menus. A layout is shared by all tooltips of its type, while each linked node has a
 * TooltipObject with its own texts, placing and menu. Screens may link nodes at any time, but just
 * those of the attached screen get touches. Tables are found by the screen's key, not by its
 * pointer.
 */
#include "game/shell/LayerTooltip.h"

#include "game/shell/LayerAnimation.h"
#include "game/shell/UiMenuTooltip.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCENE_LAYER(LayerTooltip);

namespace {

constexpr const char* kLineLayoutFile = "common/tooltip/tooltip.csb";
// Rows 0 to 2 of a stats layout hold the stats, so the extra lines get rows 3 and 4.
constexpr int kStatRows = 3;

} // namespace

LayerTooltip::LayerTooltip()
    : LayerBase(kLineLayoutFile, {.inGameOrigin = isInGameScene(), .touches = ScreenOptions::Touches::OneByOne})
{
}

void LayerTooltip::SetupKanvoScene()
{
    using enum ENUM_TOOLTIP_TYPE;
    // Only the layouts are ever shown, never the layer's own copy of the file.
    constexpr engine::Vec2 kOutOfView(-10000, 0);
    setVisible(true);
    GetRootNode()->setPosition(kOutOfView);

    // For each type AddTooltipLayer comes first, since the calls after it search the layer it
    // loads.
    AddTooltipLayer(Line, kLineLayoutFile);
    AddBgImage(Line, "tooltip_s");
    AddUiTextLabel(Line, 0, 0, "Text_1");

    AddTooltipLayer(Stats, "common/tooltip/tooltip_m1.csb");
    addStatLabels(Stats);
    AddUiTextLabel(Stats, kStatRows, 0, "Text_statname01_0");

    AddTooltipLayer(LongStats, "common/tooltip/tooltip_m2.csb");
    addStatLabels(LongStats);
    AddUiTextLabel(LongStats, kStatRows, 0, "Text_statname01_0_0");
    AddUiTextLabel(LongStats, kStatRows + 1, 0, "Text_statname01_0");

    // From here on the layouts stay hidden until ShowTooltip picks one.
    hideLayouts();
}

void LayerTooltip::addStatLabels(ENUM_TOOLTIP_TYPE type)
{
    AddBgImage(type, "tooltip_m");
    for (int row = 0; row < kStatRows; ++row) {
        int column = 0;
        // The position in this list becomes the column, and node names count from 1: row 2 takes
        // Text_statname03, Text_stat03 and Text_statup03 as cells "2 0", "2 1" and "2 2".
        for (const char* pattern : {"Text_statname%02d", "Text_stat%02d", "Text_statup%02d"})
            AddUiTextLabel(type, row, column++, formatText(pattern, row + 1));
    }
}

void LayerTooltip::AddTooltipLayer(ENUM_TOOLTIP_TYPE type, const std::string& sceneFile)
{
    layoutOf(type).layer = AddCsbToNode(sceneFile, this);
}

void LayerTooltip::AddBgImage(ENUM_TOOLTIP_TYPE type, const std::string& nodeName)
{
    layoutOf(type).background = requireChild(layoutOf(type).layer, nodeName);
}

void LayerTooltip::AddUiTextLabel(ENUM_TOOLTIP_TYPE type, int row, int column, const std::string& nodeName)
{
    // A label that isn't found gets no cell, and a text set for that cell then keeps the tooltip
    // from being shown.
    if (auto* label = requireChild<engine::ui::Text>(layoutOf(type).layer, nodeName))
        layoutOf(type).labels.emplace(GetTextMapKey(row, column), label);
}

std::string LayerTooltip::GetTextMapKey(int row, int column)
{
    return formatText("%d %d", row, column);
}

// The default is cleared before anything is hidden, as hiding would bring it back. Hiding in turn
// comes before m_attached changes, because HideAllTooltips works on the attached screen. Attaching
// the same screen again loses the default but leaves the tooltip that is up.
void LayerTooltip::AttachLayer(LayerBase* screen)
{
    m_defaultScreen = nullptr;
    m_defaultKey.clear();
    if (screen != m_attached)
        HideAllTooltips();
    m_attached = screen;
    m_attachedKey = screen ? screen->GetKanvoLayerName() : "";
}

void LayerTooltip::LinkNode(LayerBase* screen, const std::string& nodeName, ENUM_TOOLTIP_TYPE type,
                            engine::Node* listView)
{
    // A name that isn't found links nothing.
    if (engine::Node* node = screen->find(nodeName))
        LinkNode(screen, node, type, listView);
}

// Linking a name again replaces the earlier object, and with it the texts, placing and menu set up
// so far. Two nodes of the same name on one screen share a slot, so the later one wins.
void LayerTooltip::LinkNode(LayerBase* screen, engine::Node* node, ENUM_TOOLTIP_TYPE type, engine::Node* listView)
{
    auto tooltip = std::make_shared<TooltipObject>();
    tooltip->screen = screen;
    tooltip->screenKey = screen->GetKanvoLayerName();
    tooltip->node = node;
    tooltip->nodeName = node->getName();
    tooltip->type = type;
    tooltip->menu = std::make_shared<UiMenuTooltip>();
    tooltip->menu->Init(node, this, this, tooltip->nodeName);
    if (listView)
        tooltip->menu->SetListview(listView);
    m_screens[tooltip->screenKey][tooltip->nodeName] = tooltip;
}

void LayerTooltip::UnlinkNode(const LayerBase* screen, const std::string& nodeName)
{
    // The test keeps operator[] from adding an empty table for an unknown screen. After its last
    // node is unlinked a screen still counts as existing, until UnlinkLayer.
    if (IsLayerExist(screen))
        m_screens[screen->GetKanvoLayerName()].erase(nodeName);
}

// Screens with the same key share one table, so this drops the links of them all.
void LayerTooltip::UnlinkLayer(const LayerBase* screen)
{
    m_screens.erase(screen->GetKanvoLayerName());
}

bool LayerTooltip::IsLayerExist(const LayerBase* screen) const
{
    return m_screens.contains(screen->GetKanvoLayerName());
}

bool LayerTooltip::IsNodeExist(const LayerBase* screen, const std::string& nodeName) const
{
    return GetTooltipObject(screen, nodeName) != nullptr;
}

LayerTooltip::TooltipPtr LayerTooltip::GetTooltipObject(const LayerBase* screen, const std::string& nodeName) const
{
    return findTooltip(screen->GetKanvoLayerName(), nodeName);
}

LayerTooltip::TooltipPtr LayerTooltip::GetTooltipObjectOnCurrentLayer(const std::string& nodeName) const
{
    return m_attached ? findTooltip(m_attachedKey, nodeName) : nullptr;
}

LayerTooltip::TooltipTable LayerTooltip::tooltipsOf(const std::string& screenKey) const
{
    const auto found = m_screens.find(screenKey);
    return found == m_screens.end() ? TooltipTable() : found->second;
}

LayerTooltip::TooltipPtr LayerTooltip::findTooltip(const std::string& screenKey, const std::string& nodeName) const
{
    // operator[] works on the copy, so an unknown name gives null and adds nothing to m_screens.
    return tooltipsOf(screenKey)[nodeName];
}

// Texts belong to the cells of one layout, so a real change of type drops them and they must be
// set again afterwards. Cell "4 0", for one, exists in LongStats but not in Stats.
void LayerTooltip::ChangeTooltipType(const LayerBase* screen, const std::string& nodeName, ENUM_TOOLTIP_TYPE type)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName); tooltip && tooltip->type != type) {
        tooltip->texts.clear();
        tooltip->type = type;
    }
}

// The node has to be linked first. Whether the layout has such a cell is tested later, in
// fillLabels.
void LayerTooltip::SetText(const LayerBase* screen, const std::string& nodeName, const std::string& text, int row,
                           int column)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName); engine::verify(tooltip))
        tooltip->texts[GetTextMapKey(row, column)] = text;
}

void LayerTooltip::SetCustomAniNameOnShowTooltip(const LayerBase* screen, const std::string& nodeName,
                                                 const std::string& animation)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName); engine::verify(tooltip))
        tooltip->showAnimation = animation;
}

void LayerTooltip::SetCustomPositionOnShowTooltip(const LayerBase* screen, const std::string& nodeName,
                                                  engine::Vec2 anchor, engine::Vec2 offset)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName); engine::verify(tooltip)) {
        tooltip->anchor = anchor;
        tooltip->offset = offset;
    }
}

void LayerTooltip::LockToolTip(const LayerBase* screen, const std::string& nodeName)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName))
        tooltip->menu->Lock();
}

void LayerTooltip::UnlockToolTip(const LayerBase* screen, const std::string& nodeName)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName))
        tooltip->menu->Unlock();
}

// Reaches the nodes linked so far; one linked later starts with a new menu.
void LayerTooltip::LockAllToolTips(const LayerBase* screen)
{
    for (const auto& [name, tooltip] : tooltipsOf(screen->GetKanvoLayerName()))
        tooltip->menu->Lock();
}

void LayerTooltip::IgnoreNodeVisible(const LayerBase* screen, const std::string& nodeName)
{
    if (const TooltipPtr tooltip = GetTooltipObject(screen, nodeName))
        tooltip->menu->IgnoreNodeVisible();
}

bool LayerTooltip::onTouchBegan(const engine::Touch& touch)
{
    if (m_attached && !m_trackedTouch) {
        m_trackedTouch = touch.id;
        // The first contact goes the same way as a move, so pressing a node and sliding onto it
        // are treated alike.
        onTouchMoved(touch);
    }
    // True even for a touch that isn't followed; the id tests in the other handlers drop those.
    return true;
}

void LayerTooltip::onTouchMoved(const engine::Touch& touch)
{
    // While no touch is followed, m_trackedTouch is empty and equals no id.
    if (touch.id != m_trackedTouch)
        return;
    // Each menu is told of every move, not just the one under the finger.
    for (const auto& [name, tooltip] : tooltipsOf(m_attachedKey))
        tooltip->menu->ProcTouchBegan(toLocal(touch.location), touch.id);
}

void LayerTooltip::onTouchEnded(const engine::Touch& touch)
{
    if (touch.id != m_trackedTouch)
        return;
    for (const auto& [name, tooltip] : tooltipsOf(m_attachedKey))
        tooltip->menu->ProcTouchEnded(toLocal(touch.location), touch.id);
    // Until this reset other touches are ignored, so a cancelled touch has to come through here
    // too.
    m_trackedTouch.reset();
}

void LayerTooltip::onTouchCancelled(const engine::Touch& touch)
{
    onTouchEnded(touch);
}
