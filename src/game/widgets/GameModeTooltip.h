#pragma once

#include "platform/engine/scene/Geometry.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
}
namespace engine::ui {
class Text;
}
class UiTextMultiColor;
enum class GameMode : int;

// The lobby's panel "tooltip_right" (see the `mode-tooltips` component), which explains a main game mode with a title
// in the mode's colour and a multi-colour description, and grows with the description.
class GameModeTooltip {
public:
    explicit GameModeTooltip(engine::Node* node);
    virtual ~GameModeTooltip() = default;
    static std::shared_ptr<GameModeTooltip> create(engine::Node* node);

    // A mode keeps the first description that it is given.
    void setTooltipText(GameMode mode, const std::string& title, const std::string& description);
    void showTooltip();
    void hideTooltip();
    engine::Node* getNode() const { return m_node; }

private:
    void initResources();
    std::shared_ptr<UiTextMultiColor> makeDescription(const std::string& description) const;

    engine::Node* m_node;
    engine::Node* m_panel = nullptr;
    engine::ui::Text* m_title = nullptr;
    engine::ui::Text* m_descriptionTemplate = nullptr;
    std::map<GameMode, std::shared_ptr<UiTextMultiColor>> m_descriptions;
    engine::Size m_margin;
    engine::Size m_initialPanelSize;
};
