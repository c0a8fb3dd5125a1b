#pragma once

#include "platform/engine/scene/Geometry.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
}
class UiTextMultiColor;

// A speech bubble that is part of a screen's scene file (the `mini-tooltip` component): three panels, of which one
// shows at a time and grows with its multi-colour text. The screen moves the node and decides when to hide it.
class MiniTooltip {
public:
    enum class ViewMode : int { Left = 0, Right = 1, Mid = 2 };

    explicit MiniTooltip(engine::Node* node);
    virtual ~MiniTooltip() = default;
    static std::shared_ptr<MiniTooltip> create(engine::Node* node);

    void setTooltipText(ViewMode mode, const std::string& text);
    void showTooltip(ViewMode mode);
    void hideTooltip();
    engine::Node* getNode() const { return m_node; }

private:
    struct TooltipUi {
        engine::Node* panel = nullptr;
        std::shared_ptr<UiTextMultiColor> text;
        engine::Size margin;
    };

    void initResources();
    void setPanelVisible(ViewMode mode, bool visible);

    engine::Node* m_node;
    std::map<ViewMode, TooltipUi> m_panels;
    ViewMode m_currentMode = ViewMode::Right;
};
