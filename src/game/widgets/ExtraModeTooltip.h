#pragma once

#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <string>

namespace engine {
class Node;
}
namespace engine::ui {
class Text;
}
class UiTextMultiColor;

// The lobby's panel "tooltip_left" (see the `mode-tooltips` component), which explains an extra mode with a title
// and a multi-colour description and grows with the description.
class ExtraModeTooltip {
public:
    explicit ExtraModeTooltip(engine::Node* node);
    virtual ~ExtraModeTooltip() = default;
    static std::shared_ptr<ExtraModeTooltip> create(engine::Node* node);

    void setTooltipText(const std::string& title, const std::string& description);
    void showTooltip();
    void hideTooltip();
    engine::Node* getNode() const { return m_node; }

private:
    void initResources();

    engine::Node* m_node;
    engine::Node* m_panel = nullptr;
    engine::ui::Text* m_title = nullptr;
    std::shared_ptr<UiTextMultiColor> m_description;
    engine::Size m_margin;
};
