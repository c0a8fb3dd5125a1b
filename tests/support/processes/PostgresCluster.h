#pragma once

#include "support/processes/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

// A throw-away PostgreSQL cluster in a temporary folder of its own, on a free port of the loopback address, run by an
// unprivileged user when we are root. Other users of the machine may reach the port, so it wants a password, which
// the servers find where an operator would keep it, in a password file, and never in the URL. It stops and is deleted
// with this object.
class PostgresCluster {
public:
    // `settings` go on the database server's command line. Throws if PostgreSQL's programs are missing or the cluster
    // does not start.
    explicit PostgresCluster(std::vector<std::string> settings = {});
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster();

    const std::string& url() const { return _url; }
    // What PGPASSFILE names for a server that uses the cluster.
    const std::string& passwordFile() const { return _passwordFile; }

    // The database server listens on the same port over restarts.
    void start();
    void stop();

private:
    void make();
    // Takes a port that nothing listened on a moment ago, and the URL and password file that name it.
    void takeFreePort();
    void removeAll();

    std::string _folder;
    std::vector<std::string> _settings;
    std::string _port;
    std::string _password;
    std::string _url;
    std::string _passwordFile;
    std::unique_ptr<ChildProcess> _server;
};
