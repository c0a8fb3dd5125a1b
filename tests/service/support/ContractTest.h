#pragma once

#include "service/support/Deployment.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <list>

// A test that sees the service only through its client, and so holds for every transport and store.
class ContractTest : public testing::TestWithParam<Topology> {
protected:
    TestClient& stranger(const std::string& sessionFile = {})
    {
        return _clients.emplace_back(deployment.transport(), sessionFile);
    }

    TestClient& player()
    {
        TestClient& client = stranger();
        client.signIn();
        return client;
    }

    TestClient& admin()
    {
        TestClient& client = stranger();
        client.signIn(Deployment::kOperatorSecret);
        return client;
    }

    Deployment deployment{GetParam()};

private:
    std::list<TestClient> _clients;
};

#define RUN_ON_EVERY_TOPOLOGY(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        , Suite, testing::Values(Topology::Embedded, Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),        \
        [](const auto& info) { return nameOf(info.param); })
