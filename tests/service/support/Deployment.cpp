#include "service/support/Deployment.h"

#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Secrets.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

std::string postgresProgram(const std::string& name)
{
    std::error_code ignored;
    for (const fs::directory_entry& version : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        if (fs::exists(version.path() / "bin" / name))
            return version.path() / "bin" / name;
    }
    return name;
}

} // namespace

// A restarted server has a new port: its old one might have gone to another test.
class Deployment::FollowingTransport final : public protocol::Transport {
public:
    explicit FollowingTransport(const Server& server) : _server(server) {}

    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override
    {
        const auto socket = _sockets.try_emplace(_server.url, cloud::ServerAddress::parse(_server.url)).first;
        return socket->second.connect(std::move(observer));
    }

private:
    const Server& _server;
    std::map<std::string, cloud::SocketTransport> _sockets;
};

Deployment::Deployment(Topology topology, std::vector<std::string> serverArguments)
    : _folder(fs::temp_directory_path() / "vexlo-service-XXXXXX")
{
    if (!mkdtemp(_folder.data()))
        throw std::runtime_error("cannot make " + _folder);
    const std::string operatorId = protocol::deviceUserId(kOperatorSecret);
    if (topology == Topology::Embedded) {
        _embedded = std::make_unique<service::Service>(service::Service::Options{databaseFile(), {operatorId}});
        return;
    }

    const bool onPostgres = topology == Topology::TwoServersOnPostgres;
    if (onPostgres) {
        makeCluster();
        startPostgres();
    }
    const std::string database = onPostgres ? "postgresql:///postgres?user=vexlo&host=" + _folder : databaseFile();
    _serverCommand = {VEXLO_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--database", database,
                      "--operator",         operatorId};
    _serverCommand.insert(_serverCommand.end(), serverArguments.begin(), serverArguments.end());
    for (size_t index = 0; index < (onPostgres ? 2u : 1u); ++index) {
        _servers.push_back(std::make_unique<Server>());
        restartServer(index);
    }
}

Deployment::~Deployment()
{
    _servers.clear();
    _embedded.reset();
    stopPostgres();
    fs::remove_all(_folder);
}

std::shared_ptr<protocol::Transport> Deployment::transport()
{
    if (_embedded)
        return std::make_shared<service::EmbeddedTransport>(*_embedded);
    return std::make_shared<FollowingTransport>(*_servers[_transportCount++ % _servers.size()]);
}

void Deployment::restartServer(size_t index)
{
    Server& server = *_servers.at(index);
    server.process.reset();
    server.process =
        std::make_unique<ChildProcess>(_serverCommand, _folder + "/server" + std::to_string(index) + ".log");
    server.url = server.process->awaitLine("listening on ");
}

void Deployment::makeCluster()
{
    ChildProcess::giveAway(_folder);
    ChildProcess initdb({postgresProgram("initdb"), "--pgdata", _folder + "/cluster", "--username=vexlo",
                         "--auth=trust", "--no-sync", "--no-locale"},
                        _folder + "/initdb.log", ChildProcess::User::NotRoot);
    if (initdb.wait() != 0)
        throw std::runtime_error("cannot make a PostgreSQL cluster:\n" + initdb.log());
}

// It listens on a socket in the scratch folder only.
void Deployment::startPostgres()
{
    const std::vector<std::string> command{
        postgresProgram("postgres"), "-D",          _folder + "/cluster",  "-k", _folder,
        "--listen_addresses=",       "--fsync=off", "--shared_buffers=8MB"};
    _postgres = std::make_unique<ChildProcess>(command, _folder + "/postgres.log", ChildProcess::User::NotRoot);
    _postgres->awaitLine("ready to accept connections");
}

void Deployment::stopPostgres()
{
    if (_postgres)
        _postgres->stop(SIGINT);
}

std::string nameOf(Topology topology)
{
    constexpr const char* kNames[] = {"Embedded", "SocketOnSqlite", "TwoServersOnPostgres"};
    return kNames[static_cast<int>(topology)];
}
