#pragma once

#include "game/shell/LayerBase.h"

#include <array>
#include <optional>

class UiMenuTooltip;

// One line of text, or a table of three stats with one or two lines below it.
enum class ENUM_TOOLTIP_TYPE : int { Line = 0, Stats = 1, LongStats = 2 };

// Shows a small text box beside a node of the screen in front while that node is pressed. Every scene builds one.
// Screens link their nodes to it, filed under their scene file's path, and must unlink them before the nodes go.
// It serves one attached screen at a time, and follows one touch, which it does not swallow.
class LayerTooltip : public LayerBase {
public:
    // One linked node.
    struct TooltipObject {
        LayerBase* screen = nullptr;
        std::string screenKey;
        engine::Node* node = nullptr;
        std::string nodeName;
        ENUM_TOOLTIP_TYPE type = ENUM_TOOLTIP_TYPE::Line;
        std::map<std::string, std::string> texts; // by GetTextMapKey
        std::shared_ptr<UiMenuTooltip> menu;
        std::string showAnimation = "on";
        // An offset of zero leaves the placing to the layer.
        engine::Vec2 anchor = engine::kAnchorCenter;
        engine::Vec2 offset;
    };
    using TooltipPtr = std::shared_ptr<TooltipObject>;

    LayerTooltip();

    void SetupKanvoScene() override;
    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchMoved(const engine::Touch& touch) override;
    void onTouchEnded(const engine::Touch& touch) override;
    void onTouchCancelled(const engine::Touch& touch) override;

    // Drops the default tooltip, and hides the tooltips of the screen that was attached before.
    void AttachLayer(LayerBase* screen);

    // --- Linking. `listView` is the scrolling list that holds the node, if any.
    void LinkNode(LayerBase* screen, const std::string& nodeName, ENUM_TOOLTIP_TYPE type,
                  engine::Node* listView = nullptr);
    void LinkNode(LayerBase* screen, engine::Node* node, ENUM_TOOLTIP_TYPE type, engine::Node* listView = nullptr);
    void UnlinkNode(const LayerBase* screen, const std::string& nodeName);
    void UnlinkLayer(const LayerBase* screen);
    bool IsLayerExist(const LayerBase* screen) const;
    bool IsNodeExist(const LayerBase* screen, const std::string& nodeName) const;
    TooltipPtr GetTooltipObject(const LayerBase* screen, const std::string& nodeName) const;
    TooltipPtr GetTooltipObjectOnCurrentLayer(const std::string& nodeName) const;

    // --- What a tooltip shows and when
    void ChangeTooltipType(const LayerBase* screen, const std::string& nodeName, ENUM_TOOLTIP_TYPE type);
    // The label changes when the tooltip is next shown.
    void SetText(const LayerBase* screen, const std::string& nodeName, const std::string& text, int row = 0,
                 int column = 0);
    static std::string GetTextMapKey(int row, int column);
    void SetCustomAniNameOnShowTooltip(const LayerBase* screen, const std::string& nodeName,
                                       const std::string& animation);
    void SetCustomPositionOnShowTooltip(const LayerBase* screen, const std::string& nodeName, engine::Vec2 anchor,
                                        engine::Vec2 offset);
    void LockToolTip(const LayerBase* screen, const std::string& nodeName);
    void UnlockToolTip(const LayerBase* screen, const std::string& nodeName);
    void LockAllToolTips(const LayerBase* screen);
    void IgnoreNodeVisible(const LayerBase* screen, const std::string& nodeName);

    // --- Tooltips of the attached screen. Each request cancels any delayed hide.
    void ShowTooltip(const std::string& nodeName, bool force = false);
    void HideTooltip(const std::string& nodeName, float delay = 0);
    void HideAllTooltips();

    // --- The default tooltip comes back whenever another hides
    void SetDefaultTooltip(const LayerBase* screen, const std::string& nodeName);
    void ResetDefaultTooltip();
    void LockDefaultTooltip();
    void UnlockDefaultTooltip();

private:
    using TooltipTable = std::map<std::string, TooltipPtr>; // by node name

    struct TooltipLayout {
        LayerAnimation* layer = nullptr;
        engine::Node* background = nullptr;
        std::map<std::string, engine::ui::Text*> labels;
    };

    void AddTooltipLayer(ENUM_TOOLTIP_TYPE type, const std::string& sceneFile);
    void AddBgImage(ENUM_TOOLTIP_TYPE type, const std::string& nodeName);
    void AddUiTextLabel(ENUM_TOOLTIP_TYPE type, int row, int column, const std::string& nodeName);
    void addStatLabels(ENUM_TOOLTIP_TYPE type);
    TooltipLayout& layoutOf(ENUM_TOOLTIP_TYPE type) { return m_layouts.at(static_cast<size_t>(type)); }
    // A copy, as what is done to one tooltip may change the table.
    TooltipTable tooltipsOf(const std::string& screenKey) const;
    TooltipPtr findTooltip(const std::string& screenKey, const std::string& nodeName) const;

    bool fillLabels(const TooltipObject& tooltip);
    void ResizeAndRelocateTooltip(const TooltipObject& tooltip);
    void hideLayouts();
    void dismiss(const TooltipObject& tooltip);
    void HideTooltipObject(int serial, const std::string& nodeName);
    void ShowDefaultTooltip(bool clear, const std::string& previousKey);

    std::array<TooltipLayout, 3> m_layouts;
    std::map<std::string, TooltipTable> m_screens;
    // The attached screen may be destroyed before the next is attached, so it is only ever compared.
    const LayerBase* m_attached = nullptr;
    std::string m_attachedKey;
    int m_serial = 0;
    std::optional<int> m_trackedTouch;
    std::string m_currentKey;
    const LayerBase* m_defaultScreen = nullptr;
    std::string m_defaultKey;
    bool m_defaultLocked = false;
};
