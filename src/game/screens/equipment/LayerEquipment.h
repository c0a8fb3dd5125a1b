#pragma once

#include "game/screens/lobby/LayerHomePageBase.h"

class InventoryView;

// The home screen's equipment page: what the player wears and owns, with the ways to fusion, runestones and the
// master tower. It saves nothing; the screens that it opens change the record and tell it so.
class LayerEquipment : public LayerHomePageBase {
public:
    explicit LayerEquipment(LayerHome* home);
    ~LayerEquipment() override;

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnResume() override;
    void OnPageHide() override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;
    // The page's own buttons, "spec", "fuse", "runestone" and "master_tower", and the clicks of its list (see
    // InventoryView).
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

private:
    void refresh();
    void updateLocks();
    void updateFusionNewMark();
    void updateUpgradableMark();
    void updateSpec();

    void onButtonSpec();
    void onButtonFuse();
    void onButtonRunestone();
    void onButtonMasterTower();

    std::unique_ptr<InventoryView> m_inventory;
    engine::Node* m_equippedSection = nullptr;
    engine::Node* fuseNewMark = nullptr;
    // The glow of an equipped item that can be upgraded, by position.
    struct UpgradableFx {
        engine::Node* upgradableFx;
        engine::Timeline* upgradableFxTimeline;
    };
    std::vector<UpgradableFx> m_upgradableFx;
};
