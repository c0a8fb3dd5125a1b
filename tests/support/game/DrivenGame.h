#pragma once

#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

#include <gtest/gtest.h>

// For tests that need the real game and a look inside it: `run("sign-in")`, then ask the managers. An unmet command,
// an assertion line or missing content fails the test. The game launches once in a process, so each such test needs a
// process of its own, as ctest gives it.
class DrivenGame : public testing::Test {
protected:
    void run(const std::string& script) { driver.run(script); }

    // The node at a path of the script language, once it is shown.
    template <class T = engine::Node>
    T& shown(const std::string& path)
    {
        return dynamic_cast<T&>(driver.awaitShown(path));
    }

    drive::Driver driver;
};
