/*
 * Answers HTTP requests for a test from one background thread. The constructor binds and listens
 * before it starts the thread, which polls for connections and passes each to Answer to read a
 * request head, record it and send the handler's response. Connections are served one after
 * another, and the recorded requests are shared with the test under a mutex.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

// A small HTTP server on 127.0.0.1 and an ephemeral port. The handler turns the
// request head into the raw bytes to send back, after which the connection is
// closed (or, with keepOpen, read for the next request until the client closes it);
// "" keeps the connection open without answering until the server ends.
class LoopbackServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    explicit LoopbackServer(Handler handler, bool keepOpen = false) : handler_(std::move(handler)), keepOpen_(keepOpen)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // On failure port_ stays 0 and no thread starts, which the destructor allows for through
        // joinable.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        // An idle thread sees the flag within its 20 ms poll; the listener is closed after the
        // join because Serve polls it until then.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }
    // Connections accepted so far.
    int Connections() const { return connections_; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    // Reads one request head and answers it; false when the connection is done with.
    bool Answer(int connection, std::vector<int>& held)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            // Two seconds without data end the read, and what has arrived so far becomes the
            // request.
            pollfd in {connection, POLLIN, 0};
            if (::poll(&in, 1, 2000) <= 0)
                break;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, size_t(got));
        }
        // Nothing read on a kept-open connection means the client closed it or went quiet, so
        // nothing is recorded or answered.
        if (request.empty() && keepOpen_) {
            ::close(connection);
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(mutex_);
            requests_.push_back(request);
        }
        // Called on the server thread with mutex_ released, so a handler may call Requests.
        const std::string response = handler_(request);
        if (response.empty()) {
            // Serve closes it after its loop; returning false lets it accept other clients
            // meanwhile.
            held.push_back(connection);
            return false;
        }
        for (size_t sent = 0; sent < response.size();) {
            // send may take part of the data: if 4 of 10 bytes go out, the next turn sends 6 from
            // offset 4. MSG_NOSIGNAL makes a vanished client an error return instead of a SIGPIPE.
            const ssize_t put = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            sent += size_t(put);
        }
        if (keepOpen_)
            return true;
        ::close(connection);
        return false;
    }

    void Serve()
    {
        std::vector<int> held;
        while (!stop_) {
            pollfd wait {listener_, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++connections_;
            while (Answer(connection, held)) {
                // The connection is still open here and not in held, so nothing else would close
                // it.
                if (stop_) {
                    ::close(connection);
                    break;
                }
            }
        }
        for (int connection : held)
            ::close(connection);
    }

    Handler handler_;
    bool keepOpen_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ {false};
    std::atomic<int> connections_ {0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

} // namespace Testing
