// A server on 127.0.0.1 for answers that cpp-httplib cannot send (interim
// answers, headers a byte at a time): one client, answered by a function of
// the test on a thread of its own.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "one_connection_listener.h"

class OneClientServer {
 public:
  // `answer` gets the client's socket once its request's header block is in;
  // the socket is closed when it returns.
  explicit OneClientServer(std::function<void(int client)> answer)
      : thread_([this, answer = std::move(answer)] {
          const int client = listener_.AcceptRequest();
          if (client < 0) return;
          answer(client);
          close(client);
        }) {}
  // Whatever keeps `answer` waiting must have been let go before.
  ~OneClientServer() {
    listener_.Unblock();
    thread_.join();
  }
  OneClientServer(const OneClientServer&) = delete;
  OneClientServer& operator=(const OneClientServer&) = delete;

  int port() const { return listener_.port(); }

  // Sends the text as it is; a client that has gone is no failure.
  static void Send(int client, const std::string& text) { send(client, text.data(), text.size(), MSG_NOSIGNAL); }

 private:
  OneConnectionListener listener_;
  std::thread thread_;
};
