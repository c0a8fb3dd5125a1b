/*
 * Builds one client from a connection, a sign-in and a database, and keeps a global pointer to the
 * installed one. The connection has to exist first, because the other two are built on a reference
 * to it.
 */
#include "platform/cloud/App.h"

#include "platform/cloud/Auth.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/Database.h"

namespace firebase {

namespace {
App* installedApp = nullptr;
}

App::App(std::shared_ptr<protocol::Transport> transport, std::string sessionFile)
    : _connection(std::make_unique<cloud::Connection>(std::move(transport))),
      _auth(std::make_unique<auth::Auth>(*_connection, std::move(sessionFile))),
      _database(std::make_unique<database::Database>(*_connection))
{
}

App::~App()
{
    // Destroying an app that is not the installed one leaves the installed one in place.
    if (installedApp == this)
        installedApp = nullptr;
}

void App::Install(App* app)
{
    installedApp = app;
}

App* App::Create()
{
    return installedApp;
}

App* App::GetInstance()
{
    return installedApp;
}

void App::Update()
{
    _connection->update();
}

} // namespace firebase
