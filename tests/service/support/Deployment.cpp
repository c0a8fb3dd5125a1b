#include "service/support/Deployment.h"

#include "platform/cloud/PrivateFile.h"
#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Secrets.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A port of the loopback address that nothing listened on a moment ago.
std::string freeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    const bool isBound = bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                         getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(probe);
    if (!isBound)
        throw std::runtime_error("cannot find a free port on the loopback address");
    return std::to_string(ntohs(address.sin_port));
}

// Stops a server. A sanitized one writes what it finds only to its log, and it is killed, so its exit status tells
// nothing.
void stopAndExpectNoSanitizerReport(ChildProcess& server)
{
    server.stop(SIGKILL);
    if (const std::string log = server.log(); log.find("Sanitizer: ") != std::string::npos)
        ADD_FAILURE() << "the server found a fault:\n" << log;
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
        _postgresPort = freeLoopbackPort();
        makeCluster();
        startPostgres();
    }
    const std::string database =
        onPostgres ? "postgresql://vexlo@127.0.0.1:" + _postgresPort + "/postgres" : databaseFile();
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
    for (const std::unique_ptr<Server>& server : _servers) {
        if (server->process)
            stopAndExpectNoSanitizerReport(*server->process);
    }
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
    if (server.process)
        stopAndExpectNoSanitizerReport(*server.process);
    server.process.reset();
    server.process =
        std::make_unique<ChildProcess>(_serverCommand, _folder + "/server" + std::to_string(index) + ".log",
                                       ChildProcess::User::Same, _serverEnvironment);
    server.url = server.process->awaitLine("listening on ");
}

// Other users of the machine may reach the loopback port, so the cluster wants a password. The servers find it where
// an operator would keep it, in a password file, and never in the URL.
void Deployment::makeCluster()
{
    ChildProcess::giveAway(_folder);
    const std::string password = protocol::randomDigits(protocol::kSecretLength);
    const std::string passwordFile = _folder + "/password";
    if (!cloud::writePrivateFile(passwordFile, password + '\n'))
        throw std::runtime_error("cannot write " + passwordFile);
    ChildProcess::giveAway(passwordFile);
    ChildProcess initdb({postgresProgram("initdb"), "--pgdata", _folder + "/cluster", "--username=vexlo",
                         "--auth=scram-sha-256", "--pwfile=" + passwordFile, "--no-sync", "--no-locale"},
                        _folder + "/initdb.log", ChildProcess::User::NotRoot);
    const int status = initdb.wait();
    fs::remove(passwordFile);
    if (status != 0)
        throw std::runtime_error("cannot make a PostgreSQL cluster:\n" + initdb.log());

    const std::string pgpass = _folder + "/pgpass";
    if (!cloud::writePrivateFile(pgpass, "127.0.0.1:" + _postgresPort + ":*:vexlo:" + password + '\n'))
        throw std::runtime_error("cannot write " + pgpass);
    _serverEnvironment = {"PGPASSFILE=" + pgpass};
}

// It listens on a port of the loopback address only, which stays the same over restarts.
void Deployment::startPostgres()
{
    const std::vector<std::string> command{postgresProgram("postgres"),
                                           "-D",
                                           _folder + "/cluster",
                                           "--listen_addresses=127.0.0.1",
                                           "--port=" + _postgresPort,
                                           "--unix_socket_directories=",
                                           "--fsync=off",
                                           "--shared_buffers=8MB"};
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
