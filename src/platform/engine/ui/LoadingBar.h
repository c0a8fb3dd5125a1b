#pragma once

#include "platform/engine/ui/ImageView.h"

namespace engine::ui {

// A picture that fills its box from the left by a percentage. One with borders keeps its rounded ends.
class LoadingBar : public ImageView {
public:
    explicit LoadingBar(std::string_view path = {}, float percent = 100);

    float getPercent() const { return _percent; }
    // Kept within 0 to 100.
    void setPercent(float percent);
    void setFillsFromRight(bool fromRight) { _fromRight = fromRight; }

protected:
    Node* cloneSelf() const override { return make<LoadingBar>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    float _percent = 100;
    bool _fromRight = false;
};

} // namespace engine::ui
