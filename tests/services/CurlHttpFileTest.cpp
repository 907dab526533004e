// One resumable download against a real server: full and resumed transfers,
// servers that send no length, ignore ranges, send more than announced or
// answer a resume wrongly, error answers, cancel and timeouts, two downloads
// of one path, long paths, names from Content-Disposition, and what is left
// on disk in every case.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DownloadRoutes.h"
#include "TestHttpServer.h"
#include "services/CurlHttpFile.h"
#include "services/DownloadFileName.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kAborted = L"Operation was aborted by an application callback";

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records every progress report; can cancel once a size is reached.
class Progress : public CCurlHttpFileInterface {
 public:
  int onProgress(CCurlHttpFile* file, int64_t current, int64_t remote) override {
    reports.push_back({current, remote});
    if (cancelAt > 0 && current >= cancelAt) file->cancel();
    return 0;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
  int64_t cancelAt = 0;
};

// The Range header of every body request (the probe carries no User-Agent).
std::vector<std::string> BodyRanges(TestHttpServer& server) {
  std::vector<std::string> ranges;
  for (const ReceivedRequest& r : server.Requests()) {
    if (r.headers.find("User-Agent") == r.headers.end()) continue;
    auto range = r.headers.find("Range");
    ranges.push_back(range == r.headers.end() ? "" : range->second);
  }
  return ranges;
}

// Says when a download has come this far.
class Reached : public CCurlHttpFileInterface {
 public:
  explicit Reached(int64_t size) : size_(size) {}
  int onProgress(CCurlHttpFile*, int64_t current, int64_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current >= size_) reached_ = true;
    changed_.notify_all();
    return 0;
  }
  // False when it has not come within a minute (a safety net only).
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return reached_; });
  }

 private:
  int64_t size_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
};

class CurlHttpFileTest : public ::testing::Test {
 protected:
  ~CurlHttpFileTest() override { stall_->Release(); }
  std::string Local(const std::string& name) const { return dir_.path() + "/" + name; }
  std::wstring WLocal(const std::string& name) const { return Wide(Local(name)); }
  bool Exists(const std::string& name) const { return fs::exists(Local(name)); }
  std::string DispositionUrl(const std::string& value) const {
    httplib::Params query{{"header", "Content-Disposition"}, {"value", value}};
    return server_.Url("/disposition/fallback.bin?") + httplib::detail::params_to_query_str(query);
  }

  ScopedEnv noProxy_{"no_proxy", "*"};
  ScopedEnv noProxyUpper_{"NO_PROXY", "*"};
  std::shared_ptr<Stall> stall_ = std::make_shared<Stall>();
  TestHttpServer server_{false, DownloadRoutes(0, stall_)};
  TempDir dir_;
};

TEST_F(CurlHttpFileTest, FullDownloadLandsUnderTheFinalNameOnly) {
  Progress progress;
  CCurlHttpFile file(WLocal("a.bin"), server_.Url("/files/50000/a.bin"), "", 0, 0, false);
  file.setObserver(&progress);
  file.setTag(7);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  EXPECT_TRUE(file.isSucceeded());
  EXPECT_EQ(ReadAll(Local("a.bin")), ContentBytes(0, 50000));
  EXPECT_FALSE(Exists("a.bin.part"));
  EXPECT_EQ(file.getCurrentSize(), 50000);
  // The bytes went to the file, not into memory as well.
  EXPECT_EQ(file.getBodySize(), 0u);
  // The caller's tag survives the request.
  EXPECT_EQ(file.getTag(), 7);
  ASSERT_FALSE(progress.reports.empty());
  for (const auto& [current, remote] : progress.reports) {
    EXPECT_LE(current, 50000);
    EXPECT_EQ(remote, 50000);
  }
  EXPECT_EQ(BodyRanges(server_), std::vector<std::string>{""});
}

TEST_F(CurlHttpFileTest, ResumeAsksFromThePartialSizeAndCountsFromThere) {
  std::ofstream(Local("r.bin.part"), std::ios::binary) << ContentBytes(0, 1000);
  Progress progress;
  CCurlHttpFile file(WLocal("r.bin"), server_.Url("/files/5000/r.bin"), "", 0, 0, false);
  file.setResume(true);
  file.setObserver(&progress);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  EXPECT_EQ(BodyRanges(server_), std::vector<std::string>{"bytes=1000-"});
  EXPECT_EQ(ReadAll(Local("r.bin")), ContentBytes(0, 5000));
  EXPECT_FALSE(Exists("r.bin.part"));
  ASSERT_FALSE(progress.reports.empty());
  for (const auto& [current, remote] : progress.reports) {
    EXPECT_GE(current, 1000);
    EXPECT_EQ(remote, 5000);
  }
}

TEST_F(CurlHttpFileTest, ResumeFromAServerThatIgnoresTheRangeStartsOver) {
  std::ofstream(Local("n.bin.part"), std::ios::binary) << std::string(1000, 'z');
  CCurlHttpFile file(WLocal("n.bin"), server_.Url("/norange/5000/n.bin"), "", 0, 0, false);
  file.setResume(true);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  // The whole file came back for the range; the second request starts at 0.
  EXPECT_EQ(BodyRanges(server_), (std::vector<std::string>{"bytes=1000-", ""}));
  EXPECT_EQ(ReadAll(Local("n.bin")), ContentBytes(0, 5000));
}

TEST_F(CurlHttpFileTest, AlreadyCompleteTransfersNoBody) {
  // Complete under the final name, and complete under the partial name.
  for (const char* where : {"done.bin", "done.bin.part"}) {
    SCOPED_TRACE(where);
    fs::remove(Local("done.bin"));
    std::ofstream(Local(where), std::ios::binary) << ContentBytes(0, 3000);
    size_t before = server_.Requests().size();
    CCurlHttpFile file(WLocal("done.bin"), server_.Url("/files/3000/done.bin"), "", 0, 0, false);
    file.setResume(true);
    EXPECT_TRUE(file.run()) << file.GetLastError();
    EXPECT_TRUE(file.isComplete());
    EXPECT_FALSE(file.isSucceeded());
    EXPECT_EQ(server_.Requests().size(), before + 1);  // the probe only
    EXPECT_EQ(ReadAll(Local("done.bin")), ContentBytes(0, 3000));
    EXPECT_FALSE(Exists("done.bin.part"));
  }
}

TEST_F(CurlHttpFileTest, PartialFileLongerThanTheRemoteFileIsStartedOver) {
  std::ofstream(Local("l.bin.part"), std::ios::binary) << std::string(9000, 'z');
  CCurlHttpFile file(WLocal("l.bin"), server_.Url("/files/5000/l.bin"), "", 0, 0, false);
  file.setResume(true);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  EXPECT_EQ(BodyRanges(server_), std::vector<std::string>{""});
  EXPECT_EQ(ReadAll(Local("l.bin")), ContentBytes(0, 5000));
}

// Failures before or during the transfer: an existing file under the final
// name keeps its bytes and no partial file is left.
TEST_F(CurlHttpFileTest, FailuresLeaveTheExistingFileAndNoPartialFile) {
  struct Case {
    std::string path;
    std::wstring text;  // the last error begins with it
    std::wstring detail;  // and holds this
  } cases[] = {
      {"/status/404/f.bin", L"remote file size can't get," + Wide(server_.Url("/status/404/f.bin")) +
                                L",CCurlHttpFile::curSetOptPre\r\n",
       L"404"},
      {"/status/302/f.bin", L"remote file size can't get,", L"302"},
      // The probe is answered, the download is not.
      {"/flaky/5000/f.bin", L"http status 503,CCurlHttpFile::checkStatus", L"503"},
      // No length: nothing to check the free space and the bytes against.
      {"/chunked/5000/f.bin", L"remote file size unknown," + Wide(server_.Url("/chunked/5000/f.bin")) +
                                  L",CCurlHttpFile::curSetOptPre", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::ofstream(Local("f.bin"), std::ios::binary) << "old bytes";
    CCurlHttpFile file(WLocal("f.bin"), server_.Url(c.path), "", 0, 0, false);
    EXPECT_FALSE(file.run());
    std::wstring error = file.GetLastError();
    EXPECT_EQ(error.substr(0, c.text.size()), c.text) << error;
    EXPECT_NE(error.find(c.detail), std::wstring::npos) << error;
    EXPECT_FALSE(file.isSucceeded());
    EXPECT_EQ(ReadAll(Local("f.bin")), "old bytes");
    EXPECT_FALSE(Exists("f.bin.part"));
  }
}

TEST_F(CurlHttpFileTest, WithoutALocalPathTheBytesStayInTheBody) {
  CCurlHttpFile file(L"", server_.Url("/files/4000/m.bin"), "", 0, 0, false);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  EXPECT_EQ(std::string(file.getBody(), file.getBodySize()), ContentBytes(0, 4000));
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// A server that names no length is refused before any body is asked for,
// with or without a local file, whatever the body's length.
TEST_F(CurlHttpFileTest, AnUnknownRemoteSizeIsRefusedAsSuch) {
  for (const char* path : {"/chunked/10/u.bin", "/chunked/5000/u.bin"}) {
    for (const std::wstring& local : {std::wstring(), WLocal("u.bin")}) {
      SCOPED_TRACE(std::string(path) + (local.empty() ? " in the body" : " to a file"));
      size_t before = server_.Requests().size();
      CCurlHttpFile file(local, server_.Url(path), "", 0, 0, false);
      EXPECT_FALSE(file.run());
      const std::wstring text = L"remote file size unknown," + Wide(server_.Url(path)) + L",CCurlHttpFile::curSetOptPre";
      EXPECT_EQ(std::wstring(file.GetLastError()), text);
      EXPECT_EQ(file.getBodySize(), 0u);
      EXPECT_EQ(server_.Requests().size(), before + 1) << "only the probe";
      EXPECT_TRUE(fs::is_empty(dir_.path()));
    }
  }
}

TEST_F(CurlHttpFileTest, ARelativeLocalPathIsCheckedOnItsVolume) {
  fs::path old = fs::current_path();
  fs::current_path(dir_.path());
  CCurlHttpFile file(L"rel.bin", server_.Url("/files/2000/rel.bin"), "", 0, 0, false);
  bool ok = file.run();
  fs::current_path(old);
  ASSERT_TRUE(ok) << file.GetLastError();
  EXPECT_EQ(ReadAll(Local("rel.bin")), ContentBytes(0, 2000));
}

TEST_F(CurlHttpFileTest, CancelDuringASlowTransfer) {
  for (bool resume : {false, true}) {
    SCOPED_TRACE(resume ? "resume" : "no resume");
    fs::remove(Local("s.bin.part"));
    Progress progress;
    progress.cancelAt = 3000;
    CCurlHttpFile file(WLocal("s.bin"), server_.Url("/slow/10000000/s.bin"), "", 0, 0, false);
    file.setResume(resume);
    file.setObserver(&progress);
    EXPECT_FALSE(file.run());
    EXPECT_EQ(std::wstring(file.GetLastError()), kAborted);
    EXPECT_FALSE(Exists("s.bin"));
    // Only a download that is to be resumed keeps what it has.
    EXPECT_EQ(Exists("s.bin.part"), resume);
    if (resume) {
      EXPECT_GE(fs::file_size(Local("s.bin.part")), 3000u);
    }
  }
}

TEST_F(CurlHttpFileTest, ACancelGivenBeforeTheRequestEndsIt) {
  CCurlHttpFile file(WLocal("c.bin"), server_.Url("/files/2000/c.bin"), "", 0, 0, false);
  file.cancel();
  EXPECT_FALSE(file.run());
  EXPECT_EQ(std::wstring(file.GetLastError()), kAborted);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_FALSE(Exists("c.bin"));
  // Cleared by its owner, the object downloads again.
  file.cancel(false);
  EXPECT_TRUE(file.run()) << file.GetLastError();
}

TEST_F(CurlHttpFileTest, ProbesEndOnCancelAndOnTimeout) {
  {
    CCurlHttpFile file(WLocal("p.bin"), server_.Url("/silent/p.bin"), "", 0, 0, false);
    std::thread canceller([&] {
      server_.WaitForRequests(1);
      file.cancel();
    });
    EXPECT_FALSE(file.run());
    canceller.join();
    EXPECT_NE(std::wstring(file.GetLastError()).find(kAborted), std::wstring::npos) << file.GetLastError();
  }
  {
    CCurlHttpFile file(WLocal("p.bin"), server_.Url("/silent/p.bin"), "", 0, 300, false);
    EXPECT_FALSE(file.run());
    EXPECT_NE(std::wstring(file.GetLastError()).find(L"Timeout was reached"), std::wstring::npos)
        << file.GetLastError();
    std::wstring name;
    EXPECT_TRUE(file.getRemoteFileName(server_.Url("/silent/p.bin"), name));
    EXPECT_EQ(name, L"p.bin");  // from the address, after the probe gave up
  }
  EXPECT_FALSE(Exists("p.bin"));
  EXPECT_FALSE(Exists("p.bin.part"));
}

TEST_F(CurlHttpFileTest, LocalPathFromTheServersNameStaysInTheFolder) {
  struct Case {
    const char* header;
    const char* value;
    const wchar_t* name;
  } cases[] = {
      {"Content-Disposition", "attachment; filename=given.bin", L"given.bin"},
      {"content-disposition", "attachment; filename=\"quoted name.bin\";", L"quoted name.bin"},
      {"Content-Disposition", "attachment; filename=../../escape.bin", L"escape.bin"},
      {"Content-Disposition", "attachment; filename=\"/tmp/abs.bin\"", L"abs.bin"},
      {"Content-Disposition", "attachment; filename=..", L"fallback.bin"},
      {"Content-Disposition", "attachment; filename=\"\"", L"fallback.bin"},
      {"X-Other", "attachment; filename=other.bin", L"fallback.bin"},
  };
  CCurlHttpFile file;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    httplib::Params query{{"header", c.header}, {"value", c.value}};
    std::string url = server_.Url("/disposition/fallback.bin?") + httplib::detail::params_to_query_str(query);
    // Without a usable header the name is the address's last element, query included.
    std::wstring name;
    ASSERT_TRUE(file.getRemoteFileName(url, name));
    if (std::wstring(c.name) == L"fallback.bin") {
      EXPECT_EQ(name.substr(0, 13), L"fallback.bin?");
    } else {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(file.BuildLocalFilePath(url, Wide(dir_.path())), Wide(dir_.path()) + L"/" + c.name);
    }
  }
}

// Servers that send more than their probe announced, or answer a resume from
// the wrong place or for another version of the file: the download never
// holds more than the announced size and never ends with a wrong file.
TEST_F(CurlHttpFileTest, HostileServersNeverLeaveAWrongFile) {
  struct Case {
    std::string path;
    bool resume;  // from a 1000-byte partial file
    bool ok;
    std::wstring text;  // the last error begins with it
  } cases[] = {
      {"/overlong/5000/4000000/h.bin", false, false, L"file larger than remote size,CCurlHttpFile::onWrite"},
      // The rest of a larger file than the one probed.
      {"/overlong/5000/4000000/h.bin", true, false, L"content range not match,bytes 1000-3999999/4000000"},
      // Answered from byte 0: asked again for the whole file.
      {"/badrange/5000/start/h.bin", true, true, L""},
      {"/badrange/5000/total/h.bin", true, false, L"content range not match,bytes 1000-4999/6000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.resume ? " resumed" : ""));
    fs::remove(Local("h.bin"));
    fs::remove(Local("h.bin.part"));
    if (c.resume) std::ofstream(Local("h.bin.part"), std::ios::binary) << ContentBytes(0, 1000);
    Progress progress;
    CCurlHttpFile file(WLocal("h.bin"), server_.Url(c.path), "", 0, 0, false);
    file.setResume(c.resume);
    file.setObserver(&progress);
    EXPECT_EQ(file.run(), c.ok) << file.GetLastError();
    int64_t most = file.getCurrentSize();
    for (const auto& report : progress.reports) most = std::max(most, report.first);
    EXPECT_LE(most, 5000);
    if (c.ok) {
      EXPECT_EQ(ReadAll(Local("h.bin")), ContentBytes(0, 5000));
    } else {
      EXPECT_FALSE(Exists("h.bin"));
      std::wstring error = file.GetLastError();
      EXPECT_EQ(error.substr(0, c.text.size()), c.text) << error;
    }
  }
  // Without a local path the body stops at the announced size too.
  CCurlHttpFile memory(L"", server_.Url("/overlong/5000/4000000/m.bin"), "", 0, 0, false);
  EXPECT_FALSE(memory.run());
  EXPECT_LE(memory.getBodySize(), 5000u);
}

// While one download writes a path, a second one to the same path is
// refused and leaves the first one's partial file alone.
TEST_F(CurlHttpFileTest, ASecondDownloadToAPathBeingWrittenIsRefused) {
  Reached halfway(100000);
  CCurlHttpFile first(WLocal("x.bin"), server_.Url("/stall/200000/x.bin"), "", 0, 0, false);
  first.setObserver(&halfway);
  std::future<bool> firstDone = std::async(std::launch::async, [&] { return first.run(); });
  ASSERT_TRUE(halfway.Wait());
  for (bool resume : {false, true}) {
    SCOPED_TRACE(resume ? "resume" : "no resume");
    CCurlHttpFile second(WLocal("x.bin"), server_.Url("/files/3000/x.bin"), "", 0, 0, false);
    second.setResume(resume);
    EXPECT_FALSE(second.run());
    EXPECT_EQ(std::wstring(second.GetLastError()),
              L"file is being downloaded," + WLocal("x.bin.part") + L",CCurlHttpFile::localFileInit");
  }
  EXPECT_FALSE(Exists("x.bin"));
  EXPECT_TRUE(Exists("x.bin.part"));
  stall_->Release();
  ASSERT_TRUE(firstDone.get()) << first.GetLastError();
  EXPECT_TRUE(ReadAll(Local("x.bin")) == ContentBytes(0, 200000));
  EXPECT_FALSE(Exists("x.bin.part"));
}

// A partial file kept from an earlier attempt is not this request's to
// delete when it fails before writing.
TEST_F(CurlHttpFileTest, AFailedRequestKeepsAPartialFileItDidNotWrite) {
  for (const char* path : {"/status/404/k.bin", "/chunked/5000/k.bin"}) {
    SCOPED_TRACE(path);
    std::ofstream(Local("k.bin.part"), std::ios::binary) << "kept from before";
    CCurlHttpFile file(WLocal("k.bin"), server_.Url(path), "", 0, 0, false);
    EXPECT_FALSE(file.run());
    EXPECT_EQ(ReadAll(Local("k.bin.part")), "kept from before");
    EXPECT_FALSE(Exists("k.bin"));
  }
}

TEST_F(CurlHttpFileTest, LongPathsDownloadAndUnresolvablePathsSaySo) {
  std::string deep = dir_.path();
  for (char c : {'a', 'b', 'c'}) deep += "/" + std::string(100, c);
  fs::create_directories(deep);
  ASSERT_GE(deep.size(), 300u);
  CCurlHttpFile file(Wide(deep + "/long.bin"), server_.Url("/files/2000/long.bin"), "", 0, 0, false);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  EXPECT_EQ(ReadAll(deep + "/long.bin"), ContentBytes(0, 2000));
  EXPECT_EQ(file.BuildLocalFilePath(server_.Url("/files/2000/other.bin"), Wide(deep)), Wide(deep + "/other.bin"));

  // A relative path while the current folder is gone resolves to nothing.
  fs::path old = fs::current_path();
  std::string gone = Local("gone");
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  CCurlHttpFile lost(L"lost.bin", server_.Url("/files/2000/lost.bin"), "", 0, 0, false);
  bool ok = lost.run();
  fs::current_path(old);
  EXPECT_FALSE(ok);
  EXPECT_EQ(std::wstring(lost.GetLastError()), L"local path can't resolve,lost.bin,CCurlHttpFile::curSetOptPre");
}

// A name the server chose is made unique against the folder (files and
// partial files), and a file that takes the name during the download stays.
TEST_F(CurlHttpFileTest, AServerChosenNameNeverReplacesAFile) {
  std::ofstream(Local("given.bin"), std::ios::binary) << "old";
  std::ofstream(Local("given(0).bin.part"), std::ios::binary) << "kept";
  std::string url = DispositionUrl("attachment; filename=given.bin");
  CCurlHttpFile file;
  file.setUrl(url);
  ASSERT_TRUE(file.setLocalPathFromUrl(url, Wide(dir_.path())));
  EXPECT_EQ(file.getLocalPath(), WLocal("given(1).bin"));
  std::ofstream(Local("given(1).bin"), std::ios::binary) << "late";
  ASSERT_TRUE(file.run()) << file.GetLastError();
  EXPECT_EQ(file.getLocalPath(), WLocal("given(2).bin"));
  EXPECT_EQ(ReadAll(Local("given(2).bin")), ContentBytes(0, 16));
  EXPECT_EQ(ReadAll(Local("given.bin")), "old");
  EXPECT_EQ(ReadAll(Local("given(0).bin.part")), "kept");
  EXPECT_EQ(ReadAll(Local("given(1).bin")), "late");
  EXPECT_FALSE(Exists("given(1).bin.part"));
  // A path the caller names is the caller's to replace.
  CCurlHttpFile named(WLocal("given.bin"), url, "", 0, 0, false);
  ASSERT_TRUE(named.run()) << named.GetLastError();
  EXPECT_EQ(ReadAll(Local("given.bin")), ContentBytes(0, 16));
}

// A server's name too long for a file name is shortened; the second download
// of it, numbered, still fits with its partial file.
TEST_F(CurlHttpFileTest, AServerChosenNameTooLongIsShortened) {
  std::string url = DispositionUrl("attachment; filename=\"" + std::string(300, 'n') + ".bin\"");
  const std::string stem(kMaxDownloadNameBytes - 4, 'n');
  for (const std::string& name : {stem + ".bin", stem + "(0).bin"}) {
    CCurlHttpFile file;
    file.setUrl(url);
    ASSERT_TRUE(file.setLocalPathFromUrl(url, Wide(dir_.path())));
    ASSERT_TRUE(file.run()) << file.GetLastError();
    EXPECT_EQ(file.getLocalPath(), WLocal(name));
    EXPECT_EQ(ReadAll(Local(name)), ContentBytes(0, 16));
  }
}

// Peak resident memory of the process in KiB since the last reset.
long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(CurlHttpFileTest, ALargeDownloadKeepsMemoryFlat) {
  constexpr int64_t kSize = 200LL * 1024 * 1024;
  if (fs::space(dir_.path()).available < static_cast<uintmax_t>(kSize) * 2) GTEST_SKIP() << "no room for 200 MB";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine, so the peak says nothing here";
#endif
  // Start the peak anew (Linux: "5" resets VmHWM to the current size).
  std::ofstream("/proc/self/clear_refs") << "5";
  long before = PeakRssKiB();
  CCurlHttpFile file(WLocal("big.bin"), server_.Url("/files/" + std::to_string(kSize) + "/big.bin"), "", 0, 0,
                     false);
  ASSERT_TRUE(file.run()) << file.GetLastError();
  long grown = PeakRssKiB() - before;
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(Local("big.bin"))), kSize);
  // Well under the file's size: a body kept in memory would add 200 MB.
  EXPECT_LT(grown, 48 * 1024) << "peak grew by " << grown << " KiB";
  std::ifstream in(Local("big.bin"), std::ios::binary);
  for (int64_t at : {int64_t{0}, kSize / 2 + 12345, kSize - 4096}) {
    std::string piece(4096, '\0');
    in.seekg(at);
    in.read(piece.data(), 4096);
    EXPECT_EQ(piece, ContentBytes(at, 4096)) << "at " << at;
  }
  fs::remove(Local("big.bin"));
}

}  // namespace
