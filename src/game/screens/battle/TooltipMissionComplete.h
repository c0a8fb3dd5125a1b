#pragma once

#include <memory>

namespace engine {
class Node;
namespace ui {
class ImageView;
class Text;
} // namespace ui
} // namespace engine
class LayerInGameVexloDefense;
enum class IngameMissionType : int;

// The bubble that announces a completed mission step with its rewards. The battle screen times its stay.
class TooltipMissionComplete {
public:
    struct TooltipUi {
        engine::Node* panel = nullptr;
        engine::ui::ImageView* crystal = nullptr;
        engine::ui::Text* level = nullptr;
        engine::ui::Text* mission = nullptr;
        engine::ui::Text* reward = nullptr;
        engine::ui::Text* score = nullptr;
    };

    TooltipMissionComplete(engine::Node* node, LayerInGameVexloDefense* screen) : m_node(node), m_screen(screen) {}
    virtual ~TooltipMissionComplete() = default;
    static std::shared_ptr<TooltipMissionComplete> create(engine::Node* node, LayerInGameVexloDefense* screen);

    void initResources();
    // Shows the step at which the screen's line of that mission stands.
    void updateTooltipText(IngameMissionType mission);
    void showTooltip();
    void hideTooltip();
    bool isShowing() const;
    engine::Node* getNode() const { return m_node; }

private:
    engine::Node* m_node;
    LayerInGameVexloDefense* m_screen;
    TooltipUi m_ui;
};
