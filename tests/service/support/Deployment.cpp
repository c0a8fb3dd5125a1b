#include "service/support/Deployment.h"

#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Secrets.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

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
    FollowingTransport(const Server& server, std::string trustedCertificate)
        : _server(server), _trustedCertificate(std::move(trustedCertificate))
    {
    }

    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override
    {
        cloud::ServerAddress address = cloud::ServerAddress::parse(_server.url);
        if (!_trustedCertificate.empty())
            address.host = "localhost";
        const auto socket = _sockets.try_emplace(_server.url, address, _trustedCertificate).first;
        return socket->second.connect(std::move(observer));
    }

private:
    const Server& _server;
    const std::string _trustedCertificate;
    std::map<std::string, cloud::SocketTransport> _sockets;
};

Deployment::Deployment(Topology topology, std::vector<std::string> serverArguments, std::vector<std::string> launcher)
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
        _postgres = std::make_unique<PostgresCluster>(std::vector<std::string>{"--fsync=off", "--shared_buffers=8MB"});
        _serverEnvironment = {"PGPASSFILE=" + _postgres->passwordFile()};
    }
    const std::string database = onPostgres ? _postgres->url() : databaseFile();
    _serverCommand = {VEXLO_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--database", database,
                      "--operator",         operatorId};
    _serverCommand.insert(_serverCommand.end(), serverArguments.begin(), serverArguments.end());
    _serverCommand.insert(_serverCommand.begin(), launcher.begin(), launcher.end());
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
    _postgres.reset();
    fs::remove_all(_folder);
}

std::shared_ptr<protocol::Transport> Deployment::transport()
{
    return transportTo(_embedded ? 0 : _transportCount++ % _servers.size());
}

std::shared_ptr<protocol::Transport> Deployment::transportTo(size_t index)
{
    if (_embedded)
        return std::make_shared<service::EmbeddedTransport>(*_embedded);
    return std::make_shared<FollowingTransport>(*_servers.at(index), _trustedCertificate);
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

void Deployment::startPostgres()
{
    _postgres->start();
}

void Deployment::stopPostgres()
{
    if (_postgres)
        _postgres->stop();
}

std::string nameOf(Topology topology)
{
    constexpr const char* kNames[] = {"Embedded", "SocketOnSqlite", "TwoServersOnPostgres"};
    return kNames[static_cast<int>(topology)];
}
