#pragma once

#include "game/shell/LayerBase.h"

class LayerHome;

// The base of the home screen's five pages, which hand over to one another with a slide: the page in front slides
// out, and when it has gone the home screen opens the next one, which slides in from the other side. A page's scene
// file needs the four slides, which the `page-slides` component gives it. An override calls the form here first.
class LayerHomePageBase : public LayerBase {
public:
    explicit LayerHomePageBase(LayerHome* home, std::string sceneFile = {}, const ScreenOptions& options = {});

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void OnEnter() override;

    // The page is being left for another one.
    virtual void OnPageHide() {}
    virtual void OnPageEnterAnimationEnded() {}

    // Slides this page out and has the home screen open the target page with `data`.
    void OpenPage(OutgameMenuType target, const ScreenData* data = nullptr);
    void ClearNextTabInfo();

protected:
    static bool isClosingSlide(std::string_view animation);

    LayerHome* m_home;

private:
    std::string m_openAnimation;
    OutgameMenuType m_pendingPage = OutgameMenuType::None;
    ScreenData m_pendingData;
};
