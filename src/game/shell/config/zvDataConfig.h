#pragma once

#include "framework/core/RefCount.h"
#include "framework/util/Array.h"
#include "framework/util/String.h"

#include <vector>

// The developer switches that ship with the game in "base/data_config.xml".
class zvDataConfig : public Core::RefCount {
    DECLARE_CLASS_WITH_PROPERTIES(zvDataConfig)

    // Fills the derived fields. Entries that the file lacks count as empty.
    void Setup();

    bool CreateNewChecksum = false;
    bool SkipToCheckChecksum = false;
    Util::Array<Util::String> TestAccount;
    // The last tutorial under test, further ones, and those to leave out.
    Util::Array<Util::String> TutorialTest;
    int ShowTutorialTouchArea = 0;

    Util::String firstTestAccount;
    Util::String secondTestAccount;
    std::vector<int> tutorialTestList;
};
