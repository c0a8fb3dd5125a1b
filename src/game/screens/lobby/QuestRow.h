#pragma once

#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class Widget;
}
class UiTextMultiColor;
struct QuestInfo;

// The screen that owns quest rows. A row has no click handling of its own.
class QuestRowDelegate {
public:
    virtual ~QuestRowDelegate() = default;

    // Called once for a row, when it is first drawn.
    virtual void registerButtonCallbacks(int index, engine::ui::Widget* rewardButton, engine::Node* scaleNode) = 0;
};

// One item of a list of quests, with a title, a description and a reward button. The item stays empty and hidden
// until loadResource copies the list's row template into it, so a long list only pays for the rows that are seen.
class QuestRow {
public:
    QuestRow(engine::ui::Widget* node, QuestRowDelegate& owner, int index);
    virtual ~QuestRow() = default;

    void setVisible(bool visible);
    // Does not redraw.
    void setData(std::shared_ptr<QuestInfo> quest) { m_quest = std::move(quest); }
    void loadResource(const engine::ui::Widget* rowTemplate);
    void refreshData();

    // Both mark what is shown as out of date.
    void clear() { m_loaded = false; }
    void resetResourceLoad() { clear(); }
    bool isResourceLoaded() const { return m_loaded; }

    // Stops the application when the row has no quest.
    int getQuestDataKey() const;
    // Null until the row has been loaded.
    engine::ui::Widget* getRewardButton() const { return m_rewardButton; }

protected:
    // Draws the title, the reward and whatever else this kind of row has.
    virtual void showDetails(const QuestInfo& quest, const engine::Node* content, UiTextMultiColor& title) = 0;

private:
    void build(const engine::ui::Widget& rowTemplate);

    int m_index;
    QuestRowDelegate& m_owner;
    engine::ui::Widget* m_node;
    engine::Node* m_content = nullptr;
    engine::ui::Widget* m_rewardButton = nullptr;
    bool m_loaded = false;
    std::shared_ptr<QuestInfo> m_quest;
    std::shared_ptr<UiTextMultiColor> m_title;
    std::shared_ptr<UiTextMultiColor> m_description;
};

// English needs more room than Korean, so quest texts are set this much smaller in it.
inline constexpr float kEnglishFontReduction = 2;

// Fill the nodes of the `quest-progress` and `reward-tile` components below `parent`.
void showQuestProgress(const engine::Node* parent, const QuestInfo& quest);
void showQuestRewardItem(const engine::Node* parent, const QuestInfo& quest);
