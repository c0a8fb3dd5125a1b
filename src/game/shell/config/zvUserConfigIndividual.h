#pragma once

#include "framework/core/RefCount.h"

#include <string>

// The settings of one player, in a file of the writable folder named after the player's id. Without an id nothing is
// read or written.
class zvUserConfigIndividual : public Core::RefCount {
    DECLARE_CLASS_WITH_PROPERTIES(zvUserConfigIndividual)

    void Clear() { IsAutoPlay = false; }
    // Writes the file with the defaults when there is none.
    void LoadUserConfig();
    void SaveUserConfig() const;

    void SetPlayerId(const std::string& id) { m_playerId = id; }
    const std::string& GetPlayerId() const { return m_playerId; }
    std::string GetConfigFilePath() const;
    static std::string GetTemplateConfigFilePath();

    bool IsAutoPlay = false;

private:
    bool hasUsablePlayerId() const;

    std::string m_playerId;
};
