#pragma once

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/System.h"
#include "support/game/TableFixture.h"

#include <gmock/gmock.h>

// Base of the table tests. An assertion line or a stop that a test has not asked about fails it.
class TableTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::resetDiagnostics();
        m_earlierObserver =
            engine::observeProblems([this](const engine::Problem& problem) { m_problems.push_back(problem.text); });
    }

    void TearDown() override
    {
        engine::observeProblems(m_earlierObserver);
        engine::Files::setSearchPaths(m_searchPaths);
        EXPECT_THAT(m_problems, testing::IsEmpty());
        EXPECT_FALSE(takeStop());
    }

    // What has been reported since the last call.
    std::vector<std::string> takeProblems() { return std::exchange(m_problems, {}); }

    // Whether the application has been stopped since the last call.
    static bool takeStop()
    {
        const bool stopped = engine::stopState() == engine::StopState::Failed;
        engine::resetDiagnostics();
        return stopped;
    }

    // The message box of a data assertion that has stopped the application; empty without one.
    static std::string takeDataAssertion()
    {
        const auto& boxes = engine::System::shownMessageBoxes();
        return takeStop() && !boxes.empty() ? boxes.back().text : "";
    }

    // Writes a resource into a folder that takes the place of the shipped ones.
    static void writeResource(const std::string& path, const std::string& content)
    {
        const std::string folder =
            engine::Files::writablePath() + testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string file = folder + "/" + path;
        engine::Files::setSearchPaths({folder});
        ASSERT_TRUE(engine::Files::createDirectory(file.substr(0, file.rfind('/'))));
        ASSERT_TRUE(engine::Files::write(file, content));
    }

private:
    std::vector<std::string> m_problems;
    engine::ProblemObserver m_earlierObserver;
    std::vector<std::string> m_searchPaths = engine::Files::searchPaths();
};
