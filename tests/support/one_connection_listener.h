// A listener on 127.0.0.1 for one client, for servers that answer what
// cpp-httplib cannot send (interim answers, headers a byte at a time): the
// port, and the client's connection once its request head has arrived.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

class OneConnectionListener {
 public:
  OneConnectionListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(0, bind(listener_, reinterpret_cast<sockaddr*>(&address), size));
    EXPECT_EQ(0, listen(listener_, 1));
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~OneConnectionListener() { close(listener_); }
  OneConnectionListener(const OneConnectionListener&) = delete;
  OneConnectionListener& operator=(const OneConnectionListener&) = delete;

  int port() const { return port_; }
  // The client's socket (the caller closes it) once its request's header
  // block is in; -1 when no client came before Unblock.
  int AcceptRequest() {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return -1;
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    return client;
  }
  // Ends an accept that never got a client.
  void Unblock() { shutdown(listener_, SHUT_RDWR); }

 private:
  int listener_ = -1;
  int port_ = 0;
};
