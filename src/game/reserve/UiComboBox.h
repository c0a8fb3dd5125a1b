#pragma once

#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
namespace ui {
class ListView;
class Text;
class Widget;
} // namespace ui
} // namespace engine

// Makes a widget of a scene file a drop-down: the widget shows the chosen label, a tap spreads the labels over a
// background, a tap on one chooses it and reports its index, and a tap anywhere else folds the list away. The caller
// keeps the combo box for as long as the widget can be tapped.
class UiComboBox : public engine::Object {
public:
    using SelectionCallback = std::function<void(int index)>;

    // The root holds "text_selected", "img_combo_bg" and the list "list_spread_menu" with one row that has a "text".
    static UiComboBox* create(engine::ui::Widget* root);
    bool ParseKanvoNode(engine::ui::Widget* root);
    // Once. The background takes the rows' size and the extra size around them.
    void Init(SelectionCallback callback, const std::vector<std::string>& labels, engine::Size extraSize);

    void OnSpreadButtonTouched(engine::Object* sender);
    void OnCollapseButtonTouched(engine::Object* sender);
    void OnTextButtonTouched(engine::Object* sender, int index);
    void CloseComboBox();
    int GetSelectedIndex() const { return m_selectedIndex; }

    bool isSpread() const;
    const std::vector<engine::ui::Widget*>& getRows() const { return m_rows; }

private:
    void setSpread(bool spread);
    std::string selectedText(const std::string& label) const;

    bool m_initialised = false;
    SelectionCallback m_callback;
    int m_selectedIndex = 0;
    std::map<int, std::string> m_labels;
    engine::Node* m_background = nullptr;
    engine::ui::ListView* m_list = nullptr;
    engine::ui::Widget* m_root = nullptr;
    engine::ui::Text* m_selected = nullptr;
    std::vector<engine::ui::Widget*> m_rows;
    std::vector<engine::ui::Text*> m_rowTexts;
};
