// A server on 127.0.0.1 whose answer never gets past its headers: after the
// request it sends a status line, then one byte of a header line every
// tenth of a second until it is stopped. cpp-httplib always writes its
// headers at once, so this one works on the socket itself.
#pragma once

#include <chrono>
#include <string>

#include "../support/flag.h"
#include "../support/one_client_server.h"
#include "soui/SString.h"

class TricklingHeaderServer {
 public:
  ~TricklingHeaderServer() { Stop(); }
  SOUI::SStringW Url() const {
    return SOUI::SStringW((L"http://127.0.0.1:" + std::to_wstring(server_.port()) + L"/head.png").c_str());
  }
  // Waits until the answer has begun.
  bool WaitForRequest() { return answering_.WaitFor(std::chrono::seconds(60)); }
  // Ends the answer and closes the connection.
  void Stop() { stopped_.Raise(); }

 private:
  void Trickle(int client) {
    OneClientServer::Send(client, "HTTP/1.1 200 OK\r\nX-Wait: ");
    answering_.Raise();
    while (!stopped_.WaitFor(std::chrono::milliseconds(100))) OneClientServer::Send(client, "w");
  }

  Flag answering_, stopped_;
  OneClientServer server_{[this](int client) { Trickle(client); }};  // last: it answers with the flags above
};
