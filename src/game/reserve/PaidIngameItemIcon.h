#pragma once

#include "game/widgets/UiComponentBase.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::ui {
class Widget;
}
class DataShop;
class LayerBase;

// The paid goods that a start popup offers for one game.
enum class PaidIngameItemType : int { None = -1 };

// A toggle for one paid good on a start popup, bound to a nested scene file: the good's picture with its price, or the
// amount owned, checked or not with the animations "to_checked" and "to_not_checked".
class PaidIngameItemIcon : public UiComponentBase {
public:
    using ClickCallback = std::function<void(engine::Node* sender)>;
    // False refuses the tap before anything changes.
    using Precheck = std::function<bool()>;

    ~PaidIngameItemIcon() override = default;
    static std::shared_ptr<PaidIngameItemIcon> create(engine::Node* node);

    void setClickCallback(LayerBase* screen, ClickCallback callback, Precheck precheck);
    void setData(const std::shared_ptr<DataShop>& good);
    // Below 1 the price shows; otherwise the amount.
    void setItemAmount(int amount);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

private:
    void setupCsb();
    void onButton(engine::Node* sender);
    void onAniEnded(const std::string& /*name*/) {}

    LayerBase* m_screen = nullptr;
    engine::ui::Widget* m_touchBox = nullptr;
    ClickCallback m_onClick;
    bool m_checked = false;
    Precheck m_precheck;
    engine::Node* m_price = nullptr;
    engine::Node* m_amount = nullptr;
};
