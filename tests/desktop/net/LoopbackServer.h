#pragma once

#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace wl::desktop::net::testing {

// A real HTTP or HTTPS server on 127.0.0.1, on a port of the kernel's choosing. Register routes
// on routes() before start(); the destructor stops it and joins its thread.
class LoopbackServer {
public:
    // Plain HTTP.
    LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}
    // HTTPS with this certificate and key (PEM files).
    LoopbackServer(const std::string& certificateFile, const std::string& keyFile)
        : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())),
          scheme_("https") {
        if (!server_->is_valid()) {
            throw std::runtime_error("the TLS server could not load its certificate");
        }
    }
    ~LoopbackServer() {
        if (thread_.joinable()) {
            // stop() does nothing until the accept loop has started.
            while (!server_->is_running()) {
                std::this_thread::yield();
            }
            server_->stop();
            thread_.join();
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& routes() { return *server_; }

    // Listening once this returns: connections wait in the backlog until the loop accepts them.
    void start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("could not bind a loopback port");
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }

    int port() const { return port_; }
    std::string url(std::string_view path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_ = "http";
    int port_ = 0;
    std::thread thread_;
};

}  // namespace wl::desktop::net::testing
