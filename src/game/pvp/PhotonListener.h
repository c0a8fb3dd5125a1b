#pragma once

#include "platform/relay/Logger.h"

// Writes the relay client library's own log lines to the debug log. There is one for the process.
class PhotonListener : public ExitGames::Common::BaseListener {
public:
    static PhotonListener& get();

    void debugReturn(int level, const ExitGames::Common::JString& text) override;
};
