#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tr::test {

// An HTTP server on 127.0.0.1 at a free port, in this process, for tests of the web
// client and its callers: routes are added with server(), then start() binds and
// serves on a thread of its own. Made with a certificate and its key, it serves https. A handler may hold its answer
// back with stall_until_released(), which the destructor releases before stopping the server, so no test ever waits on
// a stalled answer longer than its own run.
class LocalWebServer {
 public:
  // A loopback port that nothing listens on: one the system handed out a moment ago and
  // that was closed again.
  [[nodiscard]] static int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
      ::close(fd);
    }
    return port;
  }

  LocalWebServer() : server_(std::make_unique<httplib::Server>()) {}
  // An https server presenting `certificate` (the caller keeps both alive meanwhile).
  LocalWebServer(X509* certificate, EVP_PKEY* key)
      : server_(std::make_unique<httplib::SSLServer>(certificate, key)), scheme_("https") {}
  LocalWebServer(const LocalWebServer&) = delete;
  LocalWebServer& operator=(const LocalWebServer&) = delete;
  ~LocalWebServer() {
    release();
    server_->stop();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  [[nodiscard]] httplib::Server& server() { return *server_; }

  // Binds 127.0.0.1 on a free port and starts serving; false when no port could be had.
  bool start() {
    if (!server_->is_valid()) {
      return false;  // an https server whose certificate or key was refused
    }
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
      return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Serving before start() returns, so that stopping can never come before the
    // serving loop has begun (it would then never end).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::yield();
    }
    return server_->is_running();
  }

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
  }

  // For a handler: blocks until release() (at the latest when the server goes away),
  // bounded by a minute so a forgotten release cannot hang a run.
  void stall_until_released() {
    std::unique_lock lock(mutex_);
    released_cv_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

}  // namespace tr::test
