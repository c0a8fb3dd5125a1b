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
    void onButtonNew() override;
    void onBoxChecked(int type, const EditBoxUiComponent& component) override;

    // The accepted contents of the boxes.
    std::string _couponName;
    std::string _itemSet;
    int _remainedAmount = 0;
    int _timeLimit = 0;
    std::string _userList;
};
