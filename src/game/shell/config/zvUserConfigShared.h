#pragma once

#include "framework/core/RefCount.h"

// The settings of this device, in "user_config_shared.xml" of the writable folder.
class zvUserConfigShared : public Core::RefCount {
    DECLARE_CLASS_WITH_PROPERTIES(zvUserConfigShared)

    static constexpr int kNoLanguage = -1;

    void Clear() { LangType = kNoLanguage; }
    // Writes the file as the object stands when there is none.
    void LoadUserConfig();
    void SaveUserConfig() const;

    int LangType = kNoLanguage;
};
