// Fixed HTML pages served over HTTP on 127.0.0.1, on a free port; a path
// ending in ".bin" is served as a file to save, not to show. One request per
// connection.
//
// The engine opens a connection as a load starts and sends its request when
// its page process is up, seconds later on a loaded machine. So a connection
// waits for its request as long as the server lives: a server that gave up on
// idle connections could close one just as the request went out, and the
// engine fails a load on a connection it never used. Stopping the server ends
// every connection at once, used or not.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <thread>
#include <vector>

using Pages = std::map<std::string, std::string>;

class PageServer {
 public:
  // Listening from construction.
  explicit PageServer(Pages pages) : pages_(std::move(pages)) {
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(listener_, SOMAXCONN) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptUntilStopped(); });
  }
  ~PageServer() {
    const char byte = 0;
    (void)!write(stop_[1], &byte, 1);  // stays readable: wakes every wait, now and later
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    close(listener_);
    close(stop_[0]);
    close(stop_[1]);
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Origin() + path; }

 private:
  // True when fd is readable; false once the server stops first.
  bool WaitFor(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (poll(fds, 2, -1) < 0)
      if (errno != EINTR) return false;
    return !(fds[1].revents & POLLIN) && fds[0].revents;
  }

  void AcceptUntilStopped() {
    while (WaitFor(listener_)) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      connections_.emplace_back([this, client] {
        Serve(client);
        close(client);
      });
    }
  }

  void Serve(int client) const {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!WaitFor(client)) return;
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
    }
    const std::string answer = Answer(request);
    for (size_t sent = 0; sent < answer.size();) {
      const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    // Closing with unread bytes would reset the connection and could lose the
    // answer: let the engine close first.
    shutdown(client, SHUT_WR);
    while (WaitFor(client) && recv(client, buffer, sizeof buffer, 0) > 0) {
    }
  }

  // The answer to a request's head: the page at its path (without a query).
  std::string Answer(const std::string& request) const {
    const size_t start = request.find(' ') + 1;
    const size_t end = request.find_first_of(" ?", start);
    const auto page = pages_.find(request.substr(start, end - start));
    std::string head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
    std::string body = "not found";
    if (page != pages_.end()) {
      body = page->second;
      head = page->first.ends_with(".bin")
                 ? "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                   "Content-Disposition: attachment; filename=\"saved.bin\"\r\n"
                 : "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
    }
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  const Pages pages_;
  int stop_[2] = {-1, -1};
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // only the acceptor adds, joined after it
};
