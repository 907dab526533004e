// Shared pieces of the engine tests: a temporary data folder, a message
// window on the test thread standing in for the main window, and small
// pictures made with Magick++.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "engine/EngineHost.h"
#include "soui/SString.h"
#include "win32/windows.h"

class CImgEvtManager;

struct RecordedMessage {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::wstring text;  // path copy or tip text, when the message carries one
  bool fromWorker = false;
  int insideCompletion = 0;  // how many event completions were running when it came
};

// Records ClearList calls and the last output path, like the main window.
struct RecordingHost : IEngineHost {
  void ClearList() override;
  void SetLastOutputPath(const SOUI::SStringW& path) override { lastOutputPath = path; }
  int clearCalls = 0;
  SOUI::SStringW lastOutputPath;
  std::function<void()> onClear;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The folder every test file goes into, with a trailing '/'.
  std::string Dir() const { return dir_; }
  SOUI::SStringW WDir() const;
  // Writes a w x h picture; the format follows the name's extension.
  SOUI::SStringW MakePicture(const std::string& name, size_t w, size_t h);
  SOUI::SStringW WriteBytes(const std::string& name, const std::string& bytes);

  // Handles messages on this thread until pred holds; fails when it never does.
  void PumpUntil(const std::function<bool()>& pred);
  // Handles what is already waiting, posted messages included.
  void PumpPending();
  std::vector<UINT> MessageIds() const;
  int CountOf(UINT msg) const;

  static std::vector<RecordedMessage>& Messages();
  // WM_EVENT_DONE completes the running event of this queue, as the main
  // window does.
  static void SetQueue(CImgEvtManager* queue);

  HWND mainWnd_ = nullptr;

 private:
  std::optional<TempDir> root_;
  std::string dir_;
};

// Paths between file-system bytes and wide text, every byte kept.
SOUI::SStringW W(const std::string& path);
std::string U8(const SOUI::SStringW& path);
// Width and height of a picture file, read through memory.
bool PictureSize(const SOUI::SStringW& path, size_t& w, size_t& h);
