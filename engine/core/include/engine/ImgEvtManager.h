// The main window's background event queue: one event at a time, loads and
// batches on detached worker threads, list clearing and closing on the UI
// thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/BatchConverter.h"
#include "engine/ConvertSettings.h"
#include "soui/SString.h"

class ThumbnailStore;
struct IEngineHost;

enum ImgEventKind : int32_t {
  EVT_LOAD_FILE = 0,
  EVT_CONVERT = 2,
  EVT_LIST_CLEARED = 3,
  EVT_CLOSE = 4,
};

struct ImgEvent {
  int32_t kind = EVT_LOAD_FILE;
  SOUI::SStringW path;  // source path of a load event, empty otherwise
};

class CImgEvtManager {
 public:
  explicit CImgEvtManager(ThumbnailStore* store, IEngineHost* host = nullptr);
  ~CImgEvtManager();
  CImgEvtManager(const CImgEvtManager&) = delete;
  CImgEvtManager& operator=(const CImgEvtManager&) = delete;

  // UI thread only, like everything here but GetSettings and the thread bodies.
  void SetHost(IEngineHost* host);
  void AppendEvent(const ImgEvent& event);
  void InsertEventFront(const ImgEvent& event);
  void RemoveEvent(int32_t index);
  int32_t GetCount() const { return static_cast<int32_t>(events.size()); }
  void RunNextEvent();
  // Completes the running event (from the WM_EVENT_DONE handler) and starts
  // the next one.
  void FinishEvent();
  void StartBatchThread();

  void SetSettings(const ConvertSettings& value);
  ConvertSettings GetSettings();

  // Whether an event of this kind is running or waiting.
  bool IsQueued(ImgEventKind kind) const;

  // Worker thread bodies; each always ends with its completion messages.
  void LoadImageInfo(SOUI::SStringW path);
  void BatchTask();

  // Starts a worker body on a detached thread; false when no thread can start.
  static bool StartDetachedThread(const std::function<void()>& body);

  std::vector<ImgEvent> events;
  bool busy = false;
  // How many events were inserted at the front while the running one ran:
  // the running event sits at this index.
  int32_t frontInserted = 0;
  ConvertSettings settings;
  std::mutex settingsMutex;
  ThumbnailStore* store = nullptr;
  BatchConverter converter;
  // How worker threads are started (tests stand in a failing one).
  std::function<bool(const std::function<void()>&)> startThread = &StartDetachedThread;

 private:
  void ClearEvents();
  void StartWorker(std::function<void()> body);

  // Worker bodies run on this thread because no thread could start.
  std::deque<std::function<void()>> inlineBodies_;
  bool runningInline_ = false;

  IEngineHost* host_ = nullptr;
};
