// A server on 127.0.0.1 whose answer never gets past its headers: after the
// request it sends a status line, then one byte of a header line every
// tenth of a second until it is stopped. cpp-httplib always writes its
// headers at once, so this one works on the socket itself.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "../support/one_connection_listener.h"
#include "soui/SString.h"

class TricklingHeaderServer {
 public:
  TricklingHeaderServer() : thread_([this] { Serve(); }) {}
  ~TricklingHeaderServer() {
    Stop();
    listener_.Unblock();
    thread_.join();
  }
  SOUI::SStringW Url() const {
    return SOUI::SStringW((L"http://127.0.0.1:" + std::to_wstring(listener_.port()) + L"/head.png").c_str());
  }
  // Waits until the answer has begun.
  bool WaitForRequest() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return answering_; });
  }
  // Ends the answer and closes the connection.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  void Serve() {
    const int client = listener_.AcceptRequest();
    if (client < 0) return;
    const std::string status = "HTTP/1.1 200 OK\r\nX-Wait: ";
    send(client, status.data(), status.size(), MSG_NOSIGNAL);
    std::unique_lock<std::mutex> lock(mutex_);
    answering_ = true;
    changed_.notify_all();
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopped_; }))
      send(client, "w", 1, MSG_NOSIGNAL);
    close(client);
  }

  OneConnectionListener listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool answering_ = false, stopped_ = false;
  std::thread thread_;
};
