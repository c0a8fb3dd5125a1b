#pragma once

#include "platform/engine/ui/ImageView.h"

namespace engine::ui {

// A picture that fills its box from the left by a percentage. One with borders keeps its rounded ends.
class LoadingBar : public ImageView {
public:
    explicit LoadingBar(std::string_view path = {}, float percent = 100);

    float getPercent() const { return percent_; }
    // Kept within 0 to 100.
    void setPercent(float percent);
    void setFillsFromRight(bool fromRight) { fromRight_ = fromRight; }

protected:
    Node* cloneSelf() const override { return make<LoadingBar>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    float percent_ = 100;
    bool fromRight_ = false;
};

} // namespace engine::ui
