#pragma once

#include "framework/action_game/TimeServer.h"

// A time server that measures each frame on the engine's clock. Once opened, it stays open.
class ActionTimeServer : public ActionGame::TimeServer, public Core::CurrentInstance<ActionTimeServer> {
    DECLARE_CLASS(ActionTimeServer)
    using Core::CurrentInstance<ActionTimeServer>::ms_pSingleton;

    ActionTimeServer() : Core::CurrentInstance<ActionTimeServer>(this) {}

    void Open() override;
    void Close() override {}
    void OnFrame() override;

private:
    double m_lastFrameAt = 0;
};
