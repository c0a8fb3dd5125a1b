#pragma once

#include "framework/util/UsefulFunction.h"
#include "game/data/ResourceManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/screens/login/LoginRepairs.h"
#include "game/startup/GameWiring.h"
#include "platform/engine/base/Diagnostics.h"
#include "support/game/RecordFixture.h"

#include <cstdio>

// The game as a fuzz target needs it: the tables that it ships with, and a user store over a cloud that takes every
// write at once, with no scene. One for the whole process; each load makes a new store. An assertion line stops the
// target as a crash does.
class ShippedGame final : public RecordFixture {
public:
    static ShippedGame& get()
    {
        static auto* instance = new ShippedGame;
        return *instance;
    }

    // What the login screen does once the record has loaded: the managers start over, the record is repaired and
    // marked, and what that staged is saved.
    void finishLogin()
    {
        UserInfoManager::getInstance()->resetUserInfoManager();
        LoginRepairs(store()).runAll(static_cast<int>(__UsefulFunction::getCurrentTime()));
        store().flushStackedDbEntry();
    }

    // A new player's first login, with the welcome gift's weapons equipped.
    void logInAsNewPlayer()
    {
        load({});
        finishLogin();
    }

    using RecordFixture::load;
    using RecordFixture::store;
    using RecordFixture::takeMessages;

private:
    ShippedGame()
    {
        wireGame();
        SetUp();
        ResourceManager::getInstance()->LoadScriptData(true);
        UserInfoManager::getRankingManager()->initAfterLoadingScript();
        // Whatever the input, an assertion line is a fault of the game: the line is printed, and the search stops.
        engine::observeProblems([](const engine::Problem& problem) {
            if (problem.kind != engine::Problem::Kind::Assertion)
                return;
            std::fprintf(stderr, "%s\n", problem.text.c_str());
            __builtin_trap();
        });
    }

    void TestBody() override {}
};
