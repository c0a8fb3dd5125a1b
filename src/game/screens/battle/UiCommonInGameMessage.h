#pragma once

#include "game/widgets/UiComponentBase.h"

#include <memory>
#include <string>

class UiTextMultiColor;

// A banner that flashes one line over the battle. It shows for as long as its "play" animation lasts, and a new line
// takes the place of the last at once.
class UiCommonInGameMessage final : public UiComponentBase {
public:
    explicit UiCommonInGameMessage(engine::Node* node);
    static std::shared_ptr<UiCommonInGameMessage> create(engine::Node* node);

    void showMessage(const std::string& text);
    // A line that is shown meanwhile waits on its first frame.
    void pause();
    void resume();
    // Takes the line away at once; it stays away when a paused line resumes.
    void hide();

private:
    void callbackAniEnd();

    std::shared_ptr<UiTextMultiColor> m_text;
    std::string m_lastText;
    bool m_paused = false;
};
