#pragma once

#include "platform/protocol/Transport.h"
#include "support/processes/ChildProcess.h"
#include "support/processes/PostgresCluster.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace service {
class Service;
}

enum class Topology { Embedded, SocketOnSqlite, TwoServersOnPostgres };

// A running service with a new database, in one of the ways in which it can be run. Servers are the real program,
// and PostgreSQL is a throw-away cluster on a loopback port, run by an unprivileged user when we are root.
class Deployment {
public:
    // The device secret of the one operator.
    static inline const std::string kOperatorSecret = std::string(64, 'a');

    // `launcher` comes before the server's command, as a program that sets its limits and runs the rest.
    explicit Deployment(Topology topology, std::vector<std::string> serverArguments = {},
                        std::vector<std::string> launcher = {});
    // Servers, two unless asked for more, on a new database of `cluster`, which outlives the deployment: shapes of a
    // test that each want servers and a database of their own take them in turn from one cluster, rather than make a
    // cluster each.
    Deployment(PostgresCluster& cluster, std::vector<std::string> serverArguments = {}, size_t servers = 2);
    // A cluster set up as the deployments' own.
    static std::unique_ptr<PostgresCluster> makeCluster();
    ~Deployment();

    // A scratch folder that goes away with the deployment.
    const std::string& folder() const { return _folder; }
    std::string databaseFile() const { return _folder + "/database.sqlite"; }

    // Where there are two servers, transports lead to them in turn. They follow a server over its restarts.
    std::shared_ptr<protocol::Transport> transport();
    // One that leads to the server of that index, or to the one service there is.
    std::shared_ptr<protocol::Transport> transportTo(size_t index);

    // For servers that speak TLS with a certificate for localhost: transports from now on trust it, and reach the
    // servers by that name.
    void trust(std::string certificate) { _trustedCertificate = std::move(certificate); }

    ChildProcess& server(size_t index = 0) { return *_servers.at(index)->process; }
    const std::string& url(size_t index = 0) const { return _servers.at(index)->url; }
    void restartServer(size_t index = 0);
    // Where the servers share PostgreSQL: runs statements on their database beside them, as a fixture that fills it,
    // and answers the first value that they read, or nothing.
    std::string runOnDatabase(const std::string& statements);
    void stopPostgres();
    void startPostgres();

private:
    struct Server {
        std::unique_ptr<ChildProcess> process;
        std::string url;
    };
    class FollowingTransport;

    void startServers(const std::string& database, size_t count, std::vector<std::string> serverArguments,
                      std::vector<std::string> launcher);

    std::string _folder;
    std::vector<std::string> _serverCommand;
    std::vector<std::string> _serverEnvironment;
    std::unique_ptr<service::Service> _embedded;
    std::unique_ptr<PostgresCluster> _postgres;
    // A cluster that outlives the deployment, and the database of the deployment's own in it.
    PostgresCluster* _borrowedPostgres = nullptr;
    std::string _database;
    // What the servers were told to open.
    std::string _databaseLocation;
    std::vector<std::unique_ptr<Server>> _servers;
    std::string _trustedCertificate;
    // Players beside an attack may take their transports on threads of their own.
    std::atomic<size_t> _transportCount = 0;
};

std::string nameOf(Topology topology);

// The server's arguments that lift what writes may bring to the store a second, for an account, an address and all
// together, for a test of another resource whose attackers must write faster than that to load it.
std::vector<std::string> withoutWrittenBytesBound(std::vector<std::string> serverArguments = {});
