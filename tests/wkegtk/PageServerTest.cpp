// The pages' server as the engine uses it: a connection opened ahead of its
// request, and a server that stops while connections are still open.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "PageServer.h"

namespace {

// A connection to the server's port on 127.0.0.1; -1 when refused.
int Connect(const PageServer& server) {
  const std::string origin = server.Origin();
  const int port = std::stoi(origin.substr(origin.rfind(':') + 1));
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(client);
    return -1;
  }
  return client;
}

// Sends a GET for path and reads the answer to its end.
std::string Get(int client, const std::string& path) {
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  if (send(client, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return "";
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = recv(client, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  return answer;
}

// The engine connects as a load starts and sends the request once its page
// process is up, seconds later on a loaded machine.
TEST(PageServer, AConnectionOpenedAheadGetsItsPageWhenTheRequestComesLate) {
  PageServer server(Pages{{"/page", "<p>late</p>"}, {"/saved.bin", "payload"}});
  const int early = Connect(server);
  ASSERT_GE(early, 0);
  const int prompt = Connect(server);
  ASSERT_GE(prompt, 0);
  const std::string first = Get(prompt, "/saved.bin");
  EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first;
  EXPECT_NE(first.find("attachment"), std::string::npos) << first;
  EXPECT_TRUE(first.ends_with("\r\n\r\npayload")) << first;
  close(prompt);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the page process starting
  const std::string late = Get(early, "/page");
  EXPECT_EQ(late.rfind("HTTP/1.1 200", 0), 0u) << late;
  EXPECT_NE(late.find("text/html"), std::string::npos) << late;
  EXPECT_TRUE(late.ends_with("\r\n\r\n<p>late</p>")) << late;
  close(early);
}

// A path the server does not have is not found; a server stops with a
// connection still waiting for its request.
TEST(PageServer, AnUnknownPathIsNotFoundAndStopEndsWaitingConnections) {
  int waiting = -1;
  {
    PageServer server(Pages{{"/page", "x"}});
    const int asking = Connect(server);
    ASSERT_GE(asking, 0);
    const std::string answer = Get(asking, "/other");
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
    close(asking);
    waiting = Connect(server);
    ASSERT_GE(waiting, 0);
  }
  char byte;
  EXPECT_LE(recv(waiting, &byte, 1, 0), 0);  // closed by the stop, not left open
  close(waiting);
}

}  // namespace
