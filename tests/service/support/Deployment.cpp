#include "service/support/Deployment.h"

#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Secrets.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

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

// Runs statements on a database of the cluster, outside a transaction, as making or dropping a database must be, and
// answers the first value that they read, if any.
std::string runOn(const PostgresCluster& cluster, const std::string& databaseUrl, const std::string& statements)
{
    const std::string url = databaseUrl + "?passfile=" + cluster.passwordFile();
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(url.c_str()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot reach PostgreSQL: " + std::string(PQerrorMessage(connection.get())));
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), statements.c_str()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(statements + ": " + PQerrorMessage(connection.get()));
    return status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
}

// On the cluster's own database.
void runOnCluster(const PostgresCluster& cluster, const std::string& statement)
{
    runOn(cluster, cluster.url(), statement);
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
        _postgres = makeCluster();
        _serverEnvironment = {"PGPASSFILE=" + _postgres->passwordFile()};
    }
    startServers(onPostgres ? _postgres->url() : databaseFile(), onPostgres ? 2 : 1, std::move(serverArguments),
                 std::move(launcher));
}

Deployment::Deployment(PostgresCluster& cluster, std::vector<std::string> serverArguments, size_t servers)
    : _folder(fs::temp_directory_path() / "vexlo-service-XXXXXX")
{
    if (!mkdtemp(_folder.data()))
        throw std::runtime_error("cannot make " + _folder);
    static std::atomic<int> made = 0;
    _database = "deployment" + std::to_string(++made);
    runOnCluster(cluster, "CREATE DATABASE " + _database);
    _borrowedPostgres = &cluster;
    _serverEnvironment = {"PGPASSFILE=" + cluster.passwordFile()};
    std::string url = cluster.url();
    url.replace(url.rfind('/') + 1, std::string::npos, _database);
    startServers(url, servers, std::move(serverArguments), {});
}

std::unique_ptr<PostgresCluster> Deployment::makeCluster()
{
    return std::make_unique<PostgresCluster>(std::vector<std::string>{"--fsync=off", "--shared_buffers=8MB"});
}

void Deployment::startServers(const std::string& database, size_t count, std::vector<std::string> serverArguments,
                              std::vector<std::string> launcher)
{
    _databaseLocation = database;
    _serverCommand = {VEXLO_SERVER_PROGRAM,
                      "--listen",
                      "127.0.0.1:0",
                      "--database",
                      database,
                      "--operator",
                      protocol::deviceUserId(kOperatorSecret)};
    _serverCommand.insert(_serverCommand.end(), serverArguments.begin(), serverArguments.end());
    _serverCommand.insert(_serverCommand.begin(), launcher.begin(), launcher.end());
    for (size_t index = 0; index < count; ++index) {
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
    if (_borrowedPostgres) {
        try {
            runOnCluster(*_borrowedPostgres, "DROP DATABASE " + _database + " WITH (FORCE)");
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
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

std::string Deployment::runOnDatabase(const std::string& statements)
{
    const PostgresCluster* cluster = _postgres ? _postgres.get() : _borrowedPostgres;
    if (!cluster)
        throw std::runtime_error("the deployment has no PostgreSQL");
    return runOn(*cluster, _databaseLocation, statements);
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

std::vector<std::string> withoutWrittenBytesBound(std::vector<std::string> serverArguments)
{
    const std::string lots = std::to_string(size_t{1} << 40);
    for (const char* setting : {"--written-bytes-per-account", "--written-bytes-per-address", "--written-bytes-in-all"})
        serverArguments.insert(serverArguments.end(), {setting, lots});
    return serverArguments;
}
