// The advertising client with the real advertising module and the stand-in
// web engine: a page's click reaches the module, its status comes back from
// the module's thread as a script in a synchronous copy-data send; status
// texts are escaped for a single-quoted script string; a missing module or
// export ends the process after its box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "wke/WkeLoader.h"
#include "foundation/CopyData.h"
#include "services/AdvertiseClient.h"
#include "win32/windows.h"
#include "../support/child_process.h"
#include "../support/fake_wke.h"
#include "../support/test_window_class.h"

namespace {

std::string EngineLog() { return fakewke::Log(FAKE_WKE_FULL); }
jsValue PageCalls(const wchar_t* a0, const wchar_t* a1, const wchar_t* a2) {
  return fakewke::PageCallsAdClick(FAKE_WKE_FULL, a0, a1, a2);
}

// What reached the main window: the scripts of command-5 records of the right size.
struct Received {
  std::vector<std::wstring> scripts;
  bool allFromAnotherThread = true;
  bool allOfTheRecordsSize = true;
};

Received* g_received = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA && g_received) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    g_received->allOfTheRecordsSize = g_received->allOfTheRecordsSize && cds->cbData == kPartCopyDataSize;
    g_received->allFromAnotherThread = g_received->allFromAnotherThread && InSendMessage();
    auto* record = static_cast<const PartCopyData*>(cds->lpData);
    if (record->command == 5 && record->script) g_received->scripts.push_back(record->script);
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeHostWindow() {
  static bool registered = RegisterTestWindowClass(L"LumivexAdHost", HostProc);
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, L"LumivexAdHost", L"host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Serves this thread's queue until done; a guard far above any real wait.
bool ServeUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  MSG msg;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return true;
}

class Before : public IBLLAdvertiseUI {
 public:
  void OnBeforeAdClick(CBLLAdvertiseUI* client) override { seen.push_back(client); }
  std::vector<CBLLAdvertiseUI*> seen;
};

class AdClickTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadWebEngineModule(fakewke::Wide(FAKE_WKE_FULL).c_str())); }
  void SetUp() override {
    g_received = &received;
    host = MakeHostWindow();
    fakewke::ClearLog(FAKE_WKE_FULL);
  }
  void TearDown() override {
    DestroyWindow(host);
    g_received = nullptr;
    fakewke::Forget(FAKE_WKE_FULL);
  }

  BrowserRecorder browser;
  Received received;
  HWND host = nullptr;
};

TEST_F(AdClickTest, AClickGoesToTheModuleAndItsStatusComesBackAsAScriptFromItsThread) {
  CBLLAdvertiseUI client;
  Before before;
  client.SetHostWnd(host);
  client.SetAdUI(&before);
  ASSERT_TRUE(client.BindJs());
  EXPECT_EQ(EngineLog(), "wkeJsBindFunction(adClick,3);");

  // The page's call returns the engine's undefined value.
  EXPECT_EQ(PageCalls(L"https://shop.example/item?id=7", L"banner", L"x"), 7);
  ASSERT_EQ(before.seen.size(), 1u);
  EXPECT_EQ(before.seen[0], &client);
  ASSERT_TRUE(ServeUntil([&] { return !received.scripts.empty(); }));
  EXPECT_EQ(received.scripts, std::vector<std::wstring>{L"adStatus('opened')"});
  EXPECT_TRUE(received.allFromAnotherThread);
  EXPECT_TRUE(received.allOfTheRecordsSize);
  EXPECT_EQ(browser.Opened(), "https://shop.example/item?id=7\n");
}

TEST_F(AdClickTest, AnEmptyTargetStopsBeforeTheModuleAndOtherAddressesAreIgnored) {
  CBLLAdvertiseUI client;
  Before before;
  client.SetHostWnd(host);
  client.SetAdUI(&before);
  client.BindJs();
  PageCalls(L"", L"banner", L"x");
  EXPECT_EQ(before.seen.size(), 1u);
  PageCalls(L"file:///etc/passwd", L"banner", L"");
  PageCalls(L"https://shop.example/a", L"", L"");
  ASSERT_TRUE(ServeUntil([&] { return received.scripts.size() >= 2; }));
  // In click order: the empty one never reached the module.
  EXPECT_EQ(received.scripts, (std::vector<std::wstring>{L"adStatus('ignored')", L"adStatus('opened')"}));
  EXPECT_EQ(before.seen.size(), 3u);
  EXPECT_EQ(browser.Opened(), "https://shop.example/a\n");
}

// "xdg-open" for one scope that records its address and then stays until the
// test lets it go, or gives up (saying so) when the scope or the test process
// ends: the test holds the only writer of its gate, which its end closes.
class BlockingBrowser {
 public:
  BlockingBrowser() {
    mkfifo(Path("gate").c_str(), 0600);
    gate_ = open(Path("gate").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(gate_, 0);
    const std::string tool = dir_.Write(
        "xdg-open", "#!/bin/bash\nprintf '%s\\n' \"$@\" >> '" + Path("opened") + "'\nexec 3< '" + Path("gate") +
                        "'\nif read -u 3 line; then echo released; else echo gave-up; fi >> '" + Path("end") + "'\n");
    chmod(tool.c_str(), 0755);
    const char* old = std::getenv("PATH");
    path_.emplace("PATH", (dir_.path() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
  }
  ~BlockingBrowser() { close(gate_); }
  BlockingBrowser(const BlockingBrowser&) = delete;
  BlockingBrowser& operator=(const BlockingBrowser&) = delete;
  std::string Opened() const { return Read("opened"); }
  std::string End() const { return Read("end"); }
  // Lets one launcher go: one that waits, or else the next to come.
  void Release() const { EXPECT_EQ(write(gate_, "go\n", 3), 3); }

 private:
  std::string Path(const char* name) const { return dir_.path() + "/" + name; }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempDir dir_;
  int gate_ = -1;
  std::optional<ScopedEnv> path_;
};

TEST_F(AdClickTest, WithoutAHostWindowNothingIsSentAndTheClientEndsWhileAStatusIsUnderWay) {
  {
    CBLLAdvertiseUI client;
    client.BindJs();
    PageCalls(L"mailto:someone@example.org", L"", L"");
    PageCalls(L"https://shop.example/a", L"", L"");
    ASSERT_TRUE(ServeUntil([&] { return browser.Opened() == "https://shop.example/a\n"; }));
  }
  BlockingBrowser blocking;
  {
    // The launcher has started and stays: its status is under way while the
    // client ends, which must not wait for it.
    CBLLAdvertiseUI client;
    client.SetHostWnd(host);
    client.BindJs();
    PageCalls(L"https://shop.example/b", L"", L"");
    ASSERT_TRUE(ServeUntil([&] { return blocking.Opened() == "https://shop.example/b\n"; }));
  }
  blocking.Release();
  ASSERT_TRUE(ServeUntil([&] { return !blocking.End().empty(); }));
  EXPECT_EQ(blocking.End(), "released\n");
  EXPECT_TRUE(received.scripts.empty());
}

// The module never waits for a launcher: a click behind one that stays is
// opened and answered at once.
TEST_F(AdClickTest, ALauncherThatStaysHoldsNoLaterClick) {
  BlockingBrowser blocking;
  CBLLAdvertiseUI client;
  client.SetHostWnd(host);
  client.BindJs();
  PageCalls(L"https://shop.example/1", L"", L"");
  PageCalls(L"mailto:x@example.org", L"", L"");
  PageCalls(L"https://shop.example/2", L"", L"");
  // Both launchers run at once, in either order.
  ASSERT_TRUE(ServeUntil([&] {
    const std::string opened = blocking.Opened();
    return opened == "https://shop.example/1\nhttps://shop.example/2\n" ||
           opened == "https://shop.example/2\nhttps://shop.example/1\n";
  }));
  ASSERT_TRUE(ServeUntil([&] { return !received.scripts.empty(); }));
  EXPECT_EQ(received.scripts[0], L"adStatus('ignored')");
  blocking.Release();
  blocking.Release();
  ASSERT_TRUE(ServeUntil([&] { return received.scripts.size() == 3; }));
  EXPECT_EQ(received.scripts[1], L"adStatus('opened')");
  EXPECT_EQ(received.scripts[2], L"adStatus('opened')");
}

// Two live clients share the module's one manager: the first to end leaves
// it working for the other.
TEST_F(AdClickTest, TheFirstClientToEndLeavesTheSharedManagerToTheOther) {
  std::optional<CBLLAdvertiseUI> first(std::in_place);
  CBLLAdvertiseUI second;
  EXPECT_EQ(first->GetManager(), second.GetManager());
  second.SetHostWnd(host);
  second.BindJs();
  first.reset();
  PageCalls(L"https://shop.example/c", L"", L"");
  ASSERT_TRUE(ServeUntil([&] { return !received.scripts.empty(); }));
  EXPECT_EQ(received.scripts, std::vector<std::wstring>{L"adStatus('opened')"});
  EXPECT_EQ(browser.Opened(), "https://shop.example/c\n");
}

TEST(AdStatusScript, StatusTextsStayInsideTheScriptString) {
  struct Case {
    std::wstring status, script;
  } cases[] = {
      {L"It's ready", L"adStatus('It\\'s ready')"},
      {L"ends in \\", L"adStatus('ends in \\\\')"},
      {L"a\r\nb", L"adStatus('a\\r\\nb')"},
      {L"x\u2028y\u2029z", L"adStatus('x\\u2028y\\u2029z')"},
      {L"');alert(1);('", L"adStatus('\\');alert(1);(\\'')"},
      {L"100% %s", L"adStatus('100% %s')"},
      {L"", L"adStatus('')"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeAdStatusScript(c.status), c.script);
}

// Without a display the system box is a line on standard error.
ChildEnd RunWithoutDisplay(const std::string& program) { return RunChild({program}, {"DISPLAY", "WAYLAND_DISPLAY"}); }

TEST(AdModuleMissing, TheProcessEndsWithCodeZeroAfterTheBox) {
  struct Case {
    const char* program;
    const char* line;
  } cases[] = {
      {AD_CHILD_MISSING, "[提示] 错误:无法加载pellaro模块,请重新安装程序\n"},
      {AD_CHILD_HALF, "[提示] 错误:无法获取pellaro模块的函数,请重新安装程序\n"},
  };
  for (const Case& c : cases) {
    const ChildEnd end = RunWithoutDisplay(c.program);
    ASSERT_TRUE(WIFEXITED(end.status)) << c.program;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << c.program;
    EXPECT_EQ(end.err, c.line);
  }
}

}  // namespace
