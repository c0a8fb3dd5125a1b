/*
 * Turns a widget of a scene file into a drop-down in two steps. ParseKanvoNode finds the parts and
 * hooks up the taps that spread and fold, then Init fills the list with a copy of its sample row
 * for each label. Taps before Init fail the check of m_initialised. Whether the list is open is
 * not stored apart: the visibility of the background is that state.
 */
#include "game/reserve/UiComboBox.h"

#include "game/data/ResourceManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

UiComboBox* UiComboBox::create(engine::ui::Widget* root)
{
    auto* box = new (std::nothrow) UiComboBox;
    if (!box)
        return nullptr;
    box->ParseKanvoNode(root);
    box->releaseLater();
    return box;
}

bool UiComboBox::ParseKanvoNode(engine::ui::Widget* root)
{
    m_root = root;
    m_selected = requireChild<engine::ui::Text>(root, "text_selected");
    m_background = requireChild(root, "img_combo_bg");
    m_list = requireChild<engine::ui::ListView>(root, "list_spread_menu");
    root->setOnClick([this](engine::ui::Widget* sender) { OnSpreadButtonTouched(sender); });

    if (m_background) {
        // It covers the whole window, and shows and hides with the background: a tap beside the rows folds them.
        auto* catcher = engine::make<engine::ui::Layout>();
        catcher->setTouchEnabled(true);
        catcher->setSwallowTouches(true);
        catcher->setSize(engine::Engine::get().getSceneSize());
        catcher->setAnchor({0, 0});
        // The catcher is placed relative to the background, so the background's own world position
        // is taken off. With the background's origin at (200, 150) the catcher sits at (-200,
        // -150), which is the window's corner.
        catcher->setPosition(engine::Vec2{} - m_background->toWorld({0, 0}));
        catcher->setOnClick([this](engine::ui::Widget* sender) { OnCollapseButtonTouched(sender); });
        m_background->addChild(catcher);
    }
    if (m_list) {
        m_list->setScrollBarEnabled(false);
        m_list->setTouchEnabled(false);
    }
    return true;
}

void UiComboBox::Init(SelectionCallback callback, const std::vector<std::string>& labels, engine::Size extraSize)
{
    engine::verify(!m_initialised);
    m_callback = std::move(callback);
    const int count = int(labels.size());
    if (!m_list || !m_background || m_list->getItemCount() == 0)
        return engine::assertionFailed("a combo box needs its background and a row in its list");

    // The sample row is cloned and held by a Ref before the list is emptied, since the rows below
    // are still made from it.
    engine::Ref<engine::ui::Widget> model = m_list->getItem(0)->clone();
    m_list->removeAllItems();
    const engine::Size row = model->getBoundingBox().size;
    // Three rows of 200 by 40 with an extra size of 20 by 10 give a background of 220 by 130.
    m_background->setSize({row.width + extraSize.width, row.height * float(count) + extraSize.height});

    m_rows.clear();
    m_rowTexts.clear();
    for (int i = 0; i < count; ++i) {
        engine::ui::Widget* item = model->clone();
        m_list->pushItem(item);
        // The index is captured by value, so each row keeps reporting its own place in the labels.
        item->setOnClick([this, i](engine::ui::Widget* sender) { OnTextButtonTouched(sender, i); });
        m_rows.push_back(item);
        m_rowTexts.push_back(requireChild<engine::ui::Text>(item, "text"));
    }
    for (int j = 0; j < count; ++j) {
        m_labels.try_emplace(j, labels[std::size_t(j)]);
        if (m_rowTexts[std::size_t(j)])
            m_rowTexts[std::size_t(j)]->setText(labels[std::size_t(j)]);
        // The first label starts as the chosen one without a call to the callback. With no labels
        // the text stays as the scene file has it.
        if (j == 0) {
            if (m_selected)
                m_selected->setText(selectedText(labels[0]));
            m_selectedIndex = 0;
        }
    }
    // Set before the call below, because CloseComboBox checks it.
    m_initialised = true;
    CloseComboBox();
}

std::string UiComboBox::selectedText(const std::string& label) const
{
    return label + " " + ResourceManager::GetUiString("UI_COMBO_BOX_SPREAD_CHAR");
}

bool UiComboBox::isSpread() const
{
    return m_background && m_background->isVisible();
}

// The list is switched along with the background, so the two stay in step whether or not one is a
// child of the other.
void UiComboBox::setSpread(bool spread)
{
    if (m_background)
        m_background->setVisible(spread);
    if (m_list)
        m_list->setVisible(spread);
}

void UiComboBox::OnSpreadButtonTouched(engine::Object* /*sender*/)
{
    engine::verify(m_initialised);
    setSpread(!isSpread());
}

void UiComboBox::OnCollapseButtonTouched(engine::Object* /*sender*/)
{
    engine::verify(m_initialised);
    setSpread(false);
}

void UiComboBox::CloseComboBox()
{
    engine::verify(m_initialised);
    setSpread(false);
}

// The list folds on any choice, but choosing the current row again reports nothing.
void UiComboBox::OnTextButtonTouched(engine::Object* /*sender*/, int index)
{
    engine::verify(m_initialised);
    setSpread(false);
    if (index == m_selectedIndex)
        return;
    // Stored before the callback runs, so GetSelectedIndex already gives the new row inside it.
    m_selectedIndex = index;
    const auto label = m_labels.find(index);
    if (m_selected)
        m_selected->setText(selectedText(label == m_labels.end() ? std::string() : label->second));
    if (!m_callback)
        return engine::assertionFailed("a combo box without a selection callback");
    m_callback(m_selectedIndex);
}
