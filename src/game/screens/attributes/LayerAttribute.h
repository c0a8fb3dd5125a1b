#pragma once

#include "game/screens/attributes/AttributeUi.h"
#include "game/screens/attributes/Attributes.h"
#include "game/screens/lobby/LayerHomePageBase.h"
#include "platform/engine/scene/Color.h"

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
        engine::Node* rootNode = nullptr;
        std::vector<AttributeUi> attributeUis;
        int selectedIndex = kNoSelection;

        std::shared_ptr<MiniTooltip> attributeTooltip;
        float tooltipTime = 0;

        // The saved attributes as they were before the last reassignment.
        std::map<enOptionType, ItemOption> previousOptions;

        // The normal mode: the total, what the next level asks for, and the two actions.
        engine::Node* getReadyNode = nullptr;
        engine::Node* getNotReadyNode = nullptr;
        engine::ui::Text* needLevelText = nullptr;
        engine::ui::Text* acquiredCountText = nullptr;
        int acquiredCount = 0;
        engine::ui::Text* acquireCostText = nullptr;
        engine::Rgba costColor; // the scene's own, for a price that the player can pay
        engine::ui::Text* reassignCostText = nullptr;
        engine::ui::Widget* getButton = nullptr;
        engine::ui::Widget* reassignButton = nullptr;
        engine::Node* getNewMark = nullptr;

        UiMode uiMode = UiMode::Normal;
        std::map<UiMode, engine::Node*> modeNodes;
        engine::Node* getCompleteButton = nullptr;
        engine::Node* getCancelButton = nullptr;
        engine::ui::Text* getCompleteCostText = nullptr;
        engine::Node* selectionEffect = nullptr; // shown while an attribute is chosen in get mode
        engine::Timeline* selectionTimeline = nullptr;
        engine::Node* reassignCompleteButton = nullptr;
        engine::Node* reassignCancelButton = nullptr;
        engine::ui::Text* reassignCompleteCostText = nullptr;
        int remainingPoints = 0; // taken off in reassign mode and not yet placed again
        engine::ui::Text* remainingPointsText = nullptr;

        // Growth only: badge points are not spent, so what the levels gained so far cost is held against them.
        int spentBadgePoints = 0;
        int remainingBadgePoints = 0;
        std::shared_ptr<UiTextMultiColor> remainingBadgeText;
        engine::Node* badgeInfoButton = nullptr;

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

    TabUi& currentTab() { return tabUis[toInt(m_currentTab)]; }
    void setupTab(AttributeType type, const char* rootName);
    void setupCards(TabUi& tab);
    void setupModes(TabUi& tab);
    void bindButton(engine::Node* button, Callback action);

    void onButtonTab(AttributeType type);
    void onButtonAttribute(int index);
    void onButtonBadgePointInfo();
    void changeUiMode(UiMode mode);
    static void hideSelection(const TabUi& tab);

    void updateInitialUi();
    void updateGetButtionNewMark();
    static void updateTab(TabUi& tab);
    static void updateAttributeState(TabUi& tab);
    static void updateLevelCondition(const TabUi& tab, bool isMet);
    static void updateBadgePoints(TabUi& tab, bool areEnough);
    static void updateCost(const TabUi& tab);
    static void updateTooltipText(const TabUi& tab);
    static void updateReassignLevels(const TabUi& tab);

    // The two actions, on the current tab. Each `require` tells the player what is lacking.
    bool requireAcquireFunds() const;
    static bool requireReassignGems();
    void onButtonGetAttribute();
    void onButtonCompleteGetAttribute();
    void onButtonCancelGetAttribute();
    void endGetAttribute(enOptionType optionId);
    void onButtonReassignAttributes();
    void onButtonPlusAttributeLevel(int index);
    void onButtonMinusAttributeLevel(int index);
    void onButtonCompleteReassign();
    void onButtonCancelReassign();
    void doReassignment();
    void endReassignAll();

    // The player has one character, which the result popups are told of.
    const int characterType = 0;
    std::array<TabUi, 2> tabUis;
    std::array<engine::ui::CheckBox*, 2> tabCheckBoxes{};
    AttributeType m_currentTab = AttributeType::Battle;
};
