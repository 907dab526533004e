#include "TestHttpServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Builds the extension in the context of the certificate as both subject and issuer, so "hash" for
// the key identifier can be computed from its own key.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// A self-signed certificate for 127.0.0.1 that is its own authority.
void MakeCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("openssl: no key or certificate");
  // The version is zero-based: 2 stands for an X.509 v3 certificate, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour back to a day ahead, so small clock differences do not make it not yet
  // valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject and CA:TRUE is set, so the certificate can serve as its own CA file for
  // the client.
  X509_set_issuer_name(cert, name);
  if (!AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
      !AddExtension(cert, NID_subject_key_identifier, "hash") || X509_sign(cert, key, EVP_sha256()) == 0)
    throw std::runtime_error("openssl: cannot make the certificate");
  FILE* c = fopen(certPath.c_str(), "wb");
  FILE* k = fopen(keyPath.c_str(), "wb");
  // The private key is written unencrypted, so the server can load it without a password.
  bool written = c && k && PEM_write_X509(c, cert) == 1 &&
                 PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (c) fclose(c);
  if (k) fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!written) throw std::runtime_error("openssl: cannot write the certificate");
}

}  // namespace

TestHttpServer::TestHttpServer(bool tls, const Routes& routes) : tls_(tls) {
  if (tls) {
    certFile_ = dir_.path() + "/server.pem";
    std::string keyFile = dir_.path() + "/server.key";
    MakeCertificate(certFile_, keyFile);
    server_ = std::make_unique<httplib::SSLServer>(certFile_.c_str(), keyFile.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  auto answer = [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    std::lock_guard<std::mutex> lock(mutex_);
    res.set_content(answer_, "text/plain; charset=utf-8");
  };
  // The first segment may not start with 's', so /silent/DoLoadLog.php reaches the silent handler
  // instead of this one.
  server_->Post(R"(/([^s][^/]*/)?DoLoadLog\.php)", answer);
  server_->Get("/redirect", [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    // httplib's redirect sets the Location header and a 302 status; the body "moved" lets a test
    // tell whether the client stopped here.
    res.set_redirect("/target");
    res.set_content("moved", "text/plain");
  });
  server_->Get("/target", [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    res.set_content("target", "text/plain");
  });
  auto silent = [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    std::unique_lock<std::mutex> lock(mutex_);
    // Holds the request until the destructor sets closing_, so a client with a time limit always
    // runs out of time.
    changed_.wait(lock, [this] { return closing_; });
    res.set_content("late", "text/plain");
  };
  server_->Get(R"(/silent/.*)", silent);
  server_->Post(R"(/silent/.*)", silent);
  if (routes) routes(*server_, *this);
  // Binding before listening makes the port known to Url before any client connects; the loop
  // below waits until the listener thread is accepting.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: no port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // closing_ is set under the lock and waiters are woken before stop(), so no silent handler is
    // still blocked when the thread is joined.
    closing_ = true;
  }
  changed_.notify_all();
  server_->stop();
  thread_.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::SetAnswer(const std::string& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = answer;
}

void TestHttpServer::Record(const httplib::Request& req) {
  ReceivedRequest r{req.method, req.target, req.version, {}, req.body, req.params};
  for (const auto& [key, value] : req.headers) {
    // Skips the REMOTE_ and LOCAL_ entries httplib adds for the connection's addresses; they never
    // were on the wire and would break exact header comparisons.
    if (key.rfind("REMOTE_", 0) == 0 || key.rfind("LOCAL_", 0) == 0) continue;
    r.headers.emplace(key, value);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(r));
  }
  changed_.notify_all();
}

std::vector<ReceivedRequest> TestHttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can read it while handlers keep appending.
  return requests_;
}

void TestHttpServer::WaitForRequests(size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Has no time limit: it waits as long as fewer than n requests have been recorded.
  changed_.wait(lock, [&] { return requests_.size() >= n; });
}
