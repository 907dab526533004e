/*
 * Gives the engine tests a temporary data folder with XDG_DATA_HOME pointing inside it, a
 * message-only window on the test thread that records the engine's messages, and helpers to write
 * pictures, measure them and pump messages. SetUp must run before any helper, because it makes the
 * folders, creates the window and passes it to SetMainWndHandle. TearDown pumps what is still
 * waiting, then drops the window and the folder. MainProc copies each engine message into
 * g_messages. A WM_EVENT_DONE also calls FinishEvent on the queue given to SetQueue, and
 * g_doneDepth counts how deep those completions are nested.
 */
#include "EngineTestSupport.h"

#include <Magick++.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/MainWnd.h"
#include "foundation/StringConvert.h"
#include "foundation/TextConvert.h"
#include "soui/SString.h"
#include "engine/ImgEvtManager.h"
#include "engine/PictureInfo.h"
#include "engine/WorkerMessages.h"
#include "win32/files.h"

namespace {

// MainProc fills this list and the fixture reads and clears it. It lives for the whole process, so
// SetUp and TearDown both empty it.
std::vector<RecordedMessage> g_messages;
// The queue whose running event a WM_EVENT_DONE completes. While it is null, completions are only
// recorded.
CImgEvtManager* g_queue = nullptr;
int g_doneDepth = 0;  // completions running on this thread now

// These three messages carry a heap path copy in wParam, and MainProc frees that copy after taking
// its text.
bool CarriesPathCopy(UINT msg) {
  return msg == WM_IMG_LOADED || msg == WM_ITEM_RESULT || msg == WM_ERROR_LOG;
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the engine's message range and WM_CLOSE are recorded and answered with 0. Every other
  // message goes to the default procedure.
  if ((msg >= WM_IMG_LOADED && msg <= WM_ERROR_LOG) || msg == WM_CLOSE) {
    RecordedMessage m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    // InSendMessage is true when another thread sent the message and is blocked waiting for it,
    // which the tests read as coming from a worker.
    m.fromWorker = InSendMessage() != FALSE;
    if (CarriesPathCopy(msg)) {
      wchar_t* copy = reinterpret_cast<wchar_t*>(wParam);
      m.text = copy;
      // The copy is freed only after m.text has taken its characters.
      FreePathCopy(copy);
    } else if (msg == WM_SHOW_TIP) {
      // Tip text is only copied, and no free call is made for it.
      m.text = reinterpret_cast<const wchar_t*>(wParam);
    }
    // Nonzero when the message arrived while an earlier WM_EVENT_DONE's FinishEvent was still on
    // the stack; for example, a message sent from inside one completion records 1.
    m.insideCompletion = g_doneDepth;
    // The message is recorded before FinishEvent runs, so a completion always appears in the list
    // ahead of the messages it causes.
    g_messages.push_back(m);
    if (msg == WM_EVENT_DONE && g_queue) {
      ++g_doneDepth;
      g_queue->FinishEvent();
      --g_doneDepth;
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RecordingHost::ClearList() {
  ++clearCalls;
  if (onClear) onClear();
}

SOUI::SStringW W(const std::string& path) { return NativePathToWide(path.c_str()).c_str(); }
std::string U8(const SOUI::SStringW& path) { return WidePathToNative(path.c_str()); }

// Reads the whole file into memory and pings the blob, so the library reads only the header and
// never sees the file name. Returns false when the file cannot be opened or the library does not
// recognize the bytes.
bool PictureSize(const SOUI::SStringW& path, size_t& w, size_t& h) {
  std::ifstream in(U8(path), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    Magick::Image image;
    image.ping(Magick::Blob(bytes.data(), bytes.size()));
    w = image.columns();
    h = image.rows();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<RecordedMessage>& EngineTest::Messages() { return g_messages; }
void EngineTest::SetQueue(CImgEvtManager* queue) { g_queue = queue; }

void EngineTest::SetUp() {
  EnsurePictureLibrary();
  // emplace makes a fresh TempDir for each test, replacing any earlier one, and everything below
  // lives inside it.
  const std::string& root = root_.emplace().path();
  dir_ = root + "/pics/";
  std::filesystem::create_directories(dir_);
  // These are the temp and preview subfolders of the per-test data home; one test deletes the
  // preview folder to force a failure.
  std::filesystem::create_directories(root + "/xdg/Lumivex/temp");
  std::filesystem::create_directories(root + "/xdg/Lumivex/preview");
  setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = L"EngineTestMain";
  // The result is ignored; from the second test on the class already exists, and CreateWindowExW
  // finds it by name either way.
  RegisterClassExW(&wc);
  // HWND_MESSAGE makes a message-only window, which receives sent and posted messages on this
  // thread but is never shown.
  mainWnd_ = CreateWindowExW(0, L"EngineTestMain", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(mainWnd_, nullptr);
  SetMainWndHandle(mainWnd_);
  g_messages.clear();
  // Cleared so that a queue left behind by an earlier test is never completed.
  g_queue = nullptr;
}

void EngineTest::TearDown() {
  // Pumps first, so posted messages still waiting, including path copies that MainProc frees, are
  // handled before the window goes.
  PumpPending();
  SetMainWndHandle(nullptr);
  if (mainWnd_) DestroyWindow(mainWnd_);
  g_queue = nullptr;
  g_messages.clear();
  root_.reset();
}

SOUI::SStringW EngineTest::WDir() const { return W(dir_); }

SOUI::SStringW EngineTest::MakePicture(const std::string& name, size_t w, size_t h) {
  Magick::Image image(Magick::Geometry(w, h), Magick::Color("orange"));
  // Everything after the last dot names the format, so "wide.PNG" gives "PNG". A name without a
  // dot gives the whole name, since npos plus one is 0.
  std::string ext = name.substr(name.rfind('.') + 1);
  image.magick(ext);
  Magick::Blob blob;
  // The picture is written to a blob and then to the file, so the name never reaches the picture
  // library.
  image.write(&blob);
  return WriteBytes(name, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

SOUI::SStringW EngineTest::WriteBytes(const std::string& name, const std::string& bytes) {
  // The write is not checked. A failed open leaves the file missing, and the same path is returned
  // either way.
  std::ofstream out(dir_ + name, std::ios::binary);
  out << bytes;
  return W(dir_ + name);
}

void EngineTest::PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void EngineTest::PumpUntil(const std::function<bool()>& pred) {
  // A guard against a hang, not a timing check: the work takes milliseconds.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pred()) {
    PumpPending();
    // pred is checked again after pumping, so the loop ends without a sleep once the messages have
    // come.
    if (pred()) break;
    if (std::chrono::steady_clock::now() > giveUp) {
      // FAIL returns only from this helper; the calling test carries on with the failure recorded.
      FAIL() << "the awaited messages never came";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<UINT> EngineTest::MessageIds() const {
  std::vector<UINT> ids;
  for (const RecordedMessage& m : g_messages) ids.push_back(m.msg);
  return ids;
}

int EngineTest::CountOf(UINT msg) const {
  int n = 0;
  for (const RecordedMessage& m : g_messages) n += m.msg == msg ? 1 : 0;
  return n;
}
