/*
 * Checks the copy-data record sent as WM_COPYDATA and the sending of messages to the registered
 * main window, from the UI thread and from worker threads. One window procedure serves every test:
 * it records in globals the last record's command and script and the thread that handled the test
 * message, and the tests read those globals after each send. Each test makes a message-only
 * window, registers it as the main window where needed and clears the registration before it ends.
 * The later tests destroy the window before or during a send and expect the send to report
 * failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/CopyData.h"
#include "foundation/MainWnd.h"
#include "win32/messages.h"

namespace {

// The handler answers this message with its wParam, so the sent value comes back as the result.
constexpr UINT kTestMessage = WM_APP + 5;
std::thread::id g_handledOn;
int g_lastCommand = 0;
std::wstring g_lastScript;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    // A record of the wrong size is ignored and answered with 0; only command 5 gets 1, so
    // SendCopyData's result follows the handler's answer.
    if (cds->cbData != kPartCopyDataSize) return 0;
    auto* record = static_cast<PartCopyData*>(cds->lpData);
    g_lastCommand = record->command;
    // A null script is stored as empty text.
    g_lastScript = record->script ? record->script : L"";
    return record->command == 5 ? 1 : 0;
  }
  if (msg == kTestMessage) {
    g_handledOn = std::this_thread::get_id();
    return static_cast<LRESULT>(wParam);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"FoundationTestWindow";
  RegisterClassExW(&wc);
  // HWND_MESSAGE makes a window that is never shown but still receives sent messages; registering
  // the class again in later tests fails, but the class from the first call remains usable.
  return CreateWindowExW(0, L"FoundationTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(CopyData, FillAndSend) {
  HWND hwnd = MakeWindow();
  ASSERT_NE(nullptr, hwnd);
  PartCopyData record;
  EXPECT_EQ(-1, record.command);
  COPYDATASTRUCT cds;
  FillCopyData(cds, &record);
  EXPECT_EQ(0u, cds.dwData);
  EXPECT_EQ(kPartCopyDataSize, cds.cbData);
  EXPECT_EQ(&record, cds.lpData);

  // A null target gives false before anything is sent.
  EXPECT_FALSE(SendCopyData(&record, nullptr));
  EXPECT_FALSE(SendCopyData(&record, hwnd));  // the handler answers 0
  // The default command of -1 arrived, so the record was delivered even though the answer was 0.
  EXPECT_EQ(-1, g_lastCommand);
  record.command = 5;
  record.script = L"adStatus('x')";
  EXPECT_TRUE(SendCopyData(hwnd, record));
  EXPECT_EQ(L"adStatus('x')", g_lastScript);
  DestroyWindow(hwnd);
}

TEST(MainWnd, SendsOnlyOnceRegisteredAndFromWorkersThroughTheUiThread) {
  SetMainWndHandle(nullptr);
  EXPECT_FALSE(SendMainWndMessage(kTestMessage, 1, 0));

  HWND hwnd = MakeWindow();
  ASSERT_NE(nullptr, hwnd);
  SetMainWndHandle(hwnd);
  g_handledOn = {};
  // From the owner thread the handler runs at once, on this thread.
  EXPECT_TRUE(SendMainWndMessage(kTestMessage, 1, 0));  // same thread: at once
  EXPECT_EQ(std::this_thread::get_id(), g_handledOn);

  g_handledOn = {};
  std::atomic<bool> done{false};
  bool sent = false;
  std::thread worker([&] {
    sent = SendMainWndMessage(kTestMessage, 7, 0);
    done = true;
    PostMessageW(hwnd, WM_NULL, 0, 0);  // wake the loop below
  });
  // The worker's send waits until this thread takes messages; GetMessageW handles the incoming
  // sent message, and the worker's posted WM_NULL wakes the loop once done is set so the condition
  // is checked again.
  MSG msg;
  while (!done && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(std::this_thread::get_id(), g_handledOn);  // handled by the owner thread

  SetMainWndHandle(nullptr);
  DestroyWindow(hwnd);
}

// A worker that looked the handle up just before the window went must learn
// that nothing was delivered, so that it frees what it meant to hand over.
TEST(MainWnd, AWindowDestroyedAfterRegistrationIsNotReportedAsReached) {
  HWND hwnd = MakeWindow();
  ASSERT_NE(nullptr, hwnd);
  SetMainWndHandle(hwnd);
  // The handle stays registered after the window is gone, so the lookup still finds it.
  DestroyWindow(hwnd);
  bool sent = true;
  std::thread worker([&] { sent = SendMainWndMessage(kTestMessage, 1, 0); });
  worker.join();
  EXPECT_FALSE(sent);
  EXPECT_FALSE(SendMainWndMessage(kTestMessage, 1, 0));
  SetMainWndHandle(nullptr);
}

// The same when the window goes while the worker's send waits for the UI thread.
TEST(MainWnd, ASendQueuedBeforeTheWindowGoesIsNotReportedAsReached) {
  HWND hwnd = MakeWindow();
  ASSERT_NE(nullptr, hwnd);
  SetMainWndHandle(hwnd);
  g_handledOn = {};
  bool sent = true;
  // The spin below waits until the worker's send is queued for this thread, and the window is
  // destroyed before any message is taken, so the handler never runs and the recorded thread stays
  // empty.
  std::thread worker([&] { sent = SendMainWndMessage(kTestMessage, 1, 0); });
  while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
  DestroyWindow(hwnd);
  worker.join();
  EXPECT_FALSE(sent);
  EXPECT_EQ(std::thread::id{}, g_handledOn);
  SetMainWndHandle(nullptr);
}

}  // namespace
