/*
 * Answers HTTP requests on a loopback port from a thread of its own, one connection after another,
 * while the test hands in contents and reads back what was asked for. The constructor has the port
 * open before that thread starts, and the destructor ends the thread before the socket is closed.
 * Contents and recorded requests are shared under one mutex; the cut for the next answer is an
 * atomic. drainUntil is the waiting side of a test, running main-thread work until a condition
 * holds.
 */
#include "support/engine/LoopbackHttpServer.h"

#include "platform/engine/base/MainThread.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackHttpServer::LoopbackHttpServer() : socket_(socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The port is still 0 here, which lets the system pick a free one; getsockname then writes the
    // real one into the same address.
    if (bind(socket_, generic, size) != 0 || listen(socket_, SOMAXCONN) != 0 ||
        getsockname(socket_, generic, &size) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        // The loop's last clause closes the connection, so answer() may return early without
        // leaking it.
        for (int connection; (connection = accept(socket_, nullptr, nullptr)) >= 0; close(connection))
            answer(connection);
    });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // On Linux this wakes the blocked accept() with an error, which ends the loop. Closing waits
    // for the join, so the thread cannot meet a reused descriptor.
    shutdown(socket_, SHUT_RDWR);
    thread_.join();
    close(socket_);
}

std::string LoopbackHttpServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::serve(const std::string& path, std::string content)
{
    const std::scoped_lock lock(mutex_);
    files_[path] = std::move(content);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    const std::scoped_lock lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::answer(int connection)
{
    std::string head;
    // Reads single bytes so as to stop exactly at the blank line and leave the body for recv
    // below.
    for (char byte; !head.ends_with("\r\n\r\n"); head += byte) {
        if (read(connection, &byte, 1) != 1)
            return;
    }
    // Closing with a body unread would reset the connection.
    const std::string_view lengthField = "Content-Length: ";
    if (const size_t length = head.find(lengthField); length != std::string::npos) {
        std::string posted(std::stoul(head.substr(length + lengthField.size())), '\0');
        if (!posted.empty())
            recv(connection, posted.data(), posted.size(), MSG_WAITALL);
    }
    const std::string_view rangeField = "Range: bytes=";
    const size_t pathStart = head.find(' ') + 1;
    const size_t range = head.find(rangeField);
    // In "GET /a.txt HTTP/1.1" the path starts at 4 and the next space is at 10, giving 6
    // characters. stoul stops at the "-" of "bytes=5-", so only the start of a range counts.
    const Request request{head.substr(pathStart, head.find(' ', pathStart) - pathStart),
                          range == std::string::npos ? 0 : std::stoul(head.substr(range + rangeField.size()))};

    std::string status = "404 Not Found";
    std::string body = "no such file";
    {
        const std::scoped_lock lock(mutex_);
        requests_.push_back(request);
        if (const auto file = files_.find(request.path); file != files_.end()) {
            // For 10 bytes, start 4 gives 206 with 6 bytes and start 10 gives 416 with none. Start
            // 0 is 200 even for empty content.
            const bool beyondEnd = request.rangeStart >= file->second.size();
            status = request.rangeStart == 0 ? "200 OK" : beyondEnd ? "416 No Such Range" : "206 Partial Content";
            body = beyondEnd ? "" : file->second.substr(request.rangeStart);
        }
    }
    // Content-Length names the full size even when the body is cut, which is how the client can
    // tell. The exchange resets the cut, so it hits one answer only.
    const std::string reply = "HTTP/1.1 " + status +
                              "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                              body.substr(0, cutAt_.exchange(std::string::npos));
    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
}

bool drainUntil(const std::function<bool()>& condition)
{
    using namespace std::chrono;
    for (const auto end = steady_clock::now() + 10s; steady_clock::now() < end; std::this_thread::sleep_for(1ms)) {
        engine::MainThread::drain();
        if (condition())
            return true;
    }
    return false;
}
