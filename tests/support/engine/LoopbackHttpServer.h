#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on a free loopback port. It serves the files it is given, honours ranges and answers 404 for
// anything else.
class LoopbackHttpServer {
public:
    struct Request {
        std::string path;
        size_t rangeStart = 0;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // "http://127.0.0.1:<port>"
    std::string address() const;
    // The path is matched as it is sent, with its leading "/" and its escapes.
    void serve(const std::string& path, std::string content);
    // The next answer breaks off after this many bytes of its body.
    void cutNextAnswerAt(size_t bytes) { cutAt_ = bytes; }
    std::vector<Request> requests() const;

private:
    void answer(int connection);

    int socket_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<Request> requests_;
    std::atomic<size_t> cutAt_{std::string::npos};
    std::thread thread_;
};

// Runs what other threads hand to the main thread until the condition holds; false after ten real seconds.
bool drainUntil(const std::function<bool()>& condition);
