#include "support/processes/PostgresCluster.h"

#include "platform/cloud/PrivateFile.h"
#include "platform/protocol/Secrets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Debian keeps the programs of each major version in a folder of its own, off the path.
std::string program(const std::string& name)
{
    std::error_code ignored;
    for (const fs::directory_entry& version : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        if (fs::exists(version.path() / "bin" / name))
            return version.path() / "bin" / name;
    }
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');) {
        if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return fs::path(folder) / name;
    }
    throw std::runtime_error("PostgreSQL's " + name + " is not installed");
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

} // namespace

PostgresCluster::PostgresCluster(std::vector<std::string> settings)
    : _folder(fs::temp_directory_path() / "vexlo-postgres-XXXXXX"), _settings(std::move(settings))
{
    if (!mkdtemp(_folder.data()))
        throw std::runtime_error("cannot make " + _folder);
    try {
        make();
        // A port found free may be taken by another process before the server binds it, such as a client's own end
        // of a connection; the server then tries another.
        constexpr int kTries = 5;
        for (int tried = 1;; ++tried) {
            try {
                start();
                break;
            } catch (const std::runtime_error&) {
                if (tried == kTries || _server->log().find("Address already in use") == std::string::npos)
                    throw;
                takeFreePort();
            }
        }
    } catch (...) {
        removeAll();
        throw;
    }
}

PostgresCluster::~PostgresCluster()
{
    removeAll();
}

void PostgresCluster::removeAll()
{
    stop();
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

void PostgresCluster::make()
{
    ChildProcess::giveAway(_folder);
    _password = protocol::randomDigits(protocol::kSecretLength);
    const std::string passwordFile = _folder + "/password";
    if (!cloud::writePrivateFile(passwordFile, _password + '\n'))
        throw std::runtime_error("cannot write " + passwordFile);
    ChildProcess::giveAway(passwordFile);
    ChildProcess initdb({program("initdb"), "--pgdata", _folder + "/data", "--username=vexlo", "--auth=scram-sha-256",
                         "--pwfile=" + passwordFile, "--no-sync", "--no-locale"},
                        _folder + "/initdb.log", ChildProcess::User::NotRoot);
    const int status = initdb.wait();
    fs::remove(passwordFile);
    if (status != 0)
        throw std::runtime_error("cannot make a PostgreSQL cluster:\n" + initdb.log());
    takeFreePort();
}

void PostgresCluster::takeFreePort()
{
    _port = freeLoopbackPort();
    _passwordFile = _folder + "/pgpass";
    if (!cloud::writePrivateFile(_passwordFile, "127.0.0.1:" + _port + ":*:vexlo:" + _password + '\n'))
        throw std::runtime_error("cannot write " + _passwordFile);
    _url = "postgresql://vexlo@127.0.0.1:" + _port + "/postgres";
}

void PostgresCluster::start()
{
    std::vector<std::string> command{program("postgres"), "-D",
                                     _folder + "/data",   "--listen_addresses=127.0.0.1",
                                     "--port=" + _port,   "--unix_socket_directories="};
    command.insert(command.end(), _settings.begin(), _settings.end());
    // A cluster's block of shared memory is known by its folder's inode, which the system gives to a new folder once
    // an old one is removed: while the processes of a cluster of another test that was stopped hard still hold the
    // old block, a cluster whose folder has its inode sees that block as its own, still in use, and will not start
    // until they have gone, a moment later.
    constexpr int kTries = 40;
    for (int tried = 1;; ++tried) {
        _server = std::make_unique<ChildProcess>(command, _folder + "/postgres.log", ChildProcess::User::NotRoot);
        try {
            _server->awaitLine("ready to accept connections");
            return;
        } catch (const std::runtime_error&) {
            const std::string log = _server->log();
            if (tried == kTries || log.find("pre-existing shared memory block") == std::string::npos)
                throw std::runtime_error("PostgreSQL did not start:\n" + log);
        }
        _server->wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

void PostgresCluster::stop()
{
    if (_server)
        _server->stop(SIGINT);
}
