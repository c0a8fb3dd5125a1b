#pragma once

#include <memory>
#include <string>

namespace cloud {
class Connection;
}
namespace protocol {
class Transport;
}

namespace firebase {

namespace auth {
class Auth;
}
namespace database {
class Database;
}

enum InitResult : int { kInitResultSuccess = 0, kInitResultFailedMissingDependency = 1 };

// One client of the service: its connection, its signed-in user and its view of the database. The program makes
// one on the transport of its choice and installs it; the game then finds it through GetInstance.
// Everything in this room belongs to the thread that calls Update.
class App {
public:
    // The signed-in user is remembered in `sessionFile`; with an empty name nothing is remembered.
    App(std::shared_ptr<protocol::Transport> transport, std::string sessionFile);
    ~App();

    static void Install(App* app);
    // Both answer the installed app, or null when the program has installed none.
    static App* Create();
    static App* GetInstance();

    // Takes in the answers that have arrived: completes futures, runs transactions, calls listeners.
    void Update();

    cloud::Connection& connection() { return *_connection; }
    auth::Auth& auth() { return *_auth; }
    database::Database& database() { return *_database; }

private:
    std::unique_ptr<cloud::Connection> _connection;
    std::unique_ptr<auth::Auth> _auth;
    std::unique_ptr<database::Database> _database;
};

} // namespace firebase
