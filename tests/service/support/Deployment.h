#pragma once

#include "platform/protocol/Transport.h"
#include "service/support/ChildProcess.h"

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

    explicit Deployment(Topology topology, std::vector<std::string> serverArguments = {});
    ~Deployment();

    // A scratch folder that goes away with the deployment.
    const std::string& folder() const { return _folder; }
    std::string databaseFile() const { return _folder + "/database.sqlite"; }

    // Where there are two servers, transports lead to them in turn. They follow a server over its restarts.
    std::shared_ptr<protocol::Transport> transport();

    ChildProcess& server(size_t index = 0) { return *_servers.at(index)->process; }
    const std::string& url(size_t index = 0) const { return _servers.at(index)->url; }
    void restartServer(size_t index = 0);
    void stopPostgres();
    void startPostgres();

private:
    struct Server {
        std::unique_ptr<ChildProcess> process;
        std::string url;
    };
    class FollowingTransport;

    void makeCluster();

    std::string _folder;
    std::vector<std::string> _serverCommand;
    std::vector<std::string> _serverEnvironment;
    std::string _postgresPort;
    std::unique_ptr<service::Service> _embedded;
    std::unique_ptr<ChildProcess> _postgres;
    std::vector<std::unique_ptr<Server>> _servers;
    size_t _transportCount = 0;
};

std::string nameOf(Topology topology);
