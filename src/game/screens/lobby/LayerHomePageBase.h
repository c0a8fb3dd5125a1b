#pragma once

#include "game/shell/LayerBase.h"

// The base of the home screen's five pages, which hand over to one another with a slide.
class LayerHomePageBase : public LayerBase {
public:
    using LayerBase::LayerBase;

    // Slides this page out and has the home screen open the target page with `data`.
    void OpenPage(OutgameMenuType target, const ScreenData* data = nullptr);
};
