#pragma once

#include "game/screens/operator/RecordEditor.h"

// Creates, changes and removes coupons. A coupon's name is its code, in every language.
class LayerServerCouponPopup final : public RecordEditor {
public:
    LayerServerCouponPopup();

    void SetupKanvoScene() override;

private:
    bool fillFromRecord(int index) override;
    void writeRecord() override;
    void eraseRecord() override;
};
