#pragma once

#include "game/core/CSingletonBase.h"

#include <string>

// Marks places in the code that are worth timing. The marks cost nothing: no time is measured or reported.
class CodeStopWatch : public CSingletonBase<CodeStopWatch> {
public:
    void registerItem(const std::string& /*name*/, long /*period*/) {}
    void beginWatch(const std::string& /*name*/) {}
    void tickTime(const std::string& /*name*/, const std::string& /*label*/) {}
    void endWatch(const std::string& /*name*/, const std::string& /*label*/) {}
};
