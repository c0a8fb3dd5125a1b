#pragma once

#include "game/screens/attributes/AttributeUi.h"
#include "game/screens/attributes/Attributes.h"
#include "game/screens/lobby/LayerHomePageBase.h"

#include <array>
#include <optional>

// The attribute page of the home screen, with a tab each for the battle and the growth attributes. The player gains
// levels one at a time: battle levels for gold, up to one per account level; growth levels as far as the badge points
// reach, which are not spent. For gems the levels of a tab can be dealt out anew.
class LayerAttribute final : public LayerHomePageBase {
public:
    explicit LayerAttribute(LayerHome* home);

    void SetupKanvoScene() override;
    void OnCheckBoxClick(engine::Node* sender, bool selected, const std::string& name,
                         const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnEnter() override;
    void OnPageHide() override;

private:
    enum class UiMode : int { Normal = 0, Get = 1, Reassign = 2 };
    static constexpr int kNoSelection = -1;

    // Each tab has its own mode, which it keeps while the other is shown.
    struct TabUi {
        AttributeType type = AttributeType::Battle;
        engine::ui::CheckBox* checkBox = nullptr;
        engine::Node* rootNode = nullptr;
        std::vector<AttributeUi> attributeUis;
        int selectedIndex = kNoSelection;
        engine::Node* selectionEffect = nullptr; // shown while an attribute is chosen in get mode

        std::shared_ptr<MiniTooltip> attributeTooltip;
        engine::Vec2 tooltipOffset; // from a card
        float tooltipTime = 0;
        std::shared_ptr<UiTextMultiColor> remainingBadgeText;

        UiMode uiMode = UiMode::Normal;
        std::map<UiMode, engine::Node*> modeNodes;
        int remainingPoints = 0; // taken off in reassign mode and not yet placed again

        bool isBattle() const { return type == AttributeType::Battle; }
    };

    // What the next level of a tab asks for.
    struct Price {
        int cost;   // as shown: gold, or badge points
        int needed; // what the player must hold
    };
    // Nothing when the tab has no further level.
    static std::optional<Price> nextPrice(AttributeType type);
    static int fundsFor(AttributeType type);
    static int reassignCost();

    TabUi& currentTab() { return m_tabUis[toInt(m_currentTab)]; }
    void setupTab(AttributeType type, const char* rootName);
    void setupCards(TabUi& tab);
    void setupModes(TabUi& tab);
    void bindButton(const engine::Node* parent, std::string_view name, Callback action);

    void onButtonTab(AttributeType type);
    void onButtonAttribute(int index);
    void changeUiMode(UiMode mode);
    static void hideSelection(const TabUi& tab);

    void updateInitialUi();
    void updateGetButtionNewMark();
    static void updateTab(const TabUi& tab);
    static void updateAttributeState(const TabUi& tab);
    static void updateLevelCondition(const TabUi& tab, bool isMet);
    static void updateBadgePoints(const TabUi& tab, bool areEnough);
    static void updateCost(const TabUi& tab);
    static void updateTooltipText(const TabUi& tab);
    static void updateReassignLevels(const TabUi& tab);

    // The two actions, on the current tab. Each `require` tells the player what is lacking.
    bool requireAcquireFunds() const;
    static bool requireReassignGems();
    void onButtonGetAttribute();
    void onButtonCompleteGetAttribute();
    void onButtonReassignAttributes();
    void moveAttributeLevel(int index, int step);
    void onButtonCompleteReassign();
    void doReassignment();
    void commitChange();

    std::array<TabUi, 2> m_tabUis;
    AttributeType m_currentTab = AttributeType::Battle;
};
