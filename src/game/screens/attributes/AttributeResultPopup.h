#pragma once

#include "game/shell/LayerBase.h"

// A popup that celebrates a change of attributes. It reveals its content, idles until a tap anywhere, and posts its
// closing message once per showing, however it is closed.
class AttributeResultPopup : public LayerBase {
public:
    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void OnEnter() override;
    void OnHide() override;
    void OnResume() override {}

protected:
    AttributeResultPopup(const char* sceneFile, const char* titleName, const char* closingMessage)
        : LayerBase(sceneFile), m_titleName(titleName), m_closingMessage(closingMessage)
    {
    }

    // "show" has ended.
    virtual void onShown() { Play("loop", true); }
    // Stops the application unless the data names a character.
    static bool requireCharacter(const ScreenData* data);

private:
    void onButtonClose();
    void postClosingMessage();

    const char* m_titleName;
    const char* m_closingMessage;
    bool m_owesClosingMessage = false;
};
