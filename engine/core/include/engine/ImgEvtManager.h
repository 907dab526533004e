// The main window's background event queue: one event at a time, loads and
// batches on detached worker threads, list clearing and closing on the UI
// thread.
#pragma once

#include <cstdint>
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

  // Worker thread bodies; each always ends with its completion messages.
  void LoadImageInfo(SOUI::SStringW path);
  void BatchTask();

  std::vector<ImgEvent> events;
  bool busy = false;
  bool frontInserted = false;
  ConvertSettings settings;
  std::mutex settingsMutex;
  ThumbnailStore* store = nullptr;
  BatchConverter converter;

 private:
  void ClearEvents();

  IEngineHost* host_ = nullptr;
};
