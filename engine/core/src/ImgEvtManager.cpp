// The background event queue and its worker threads.
#include "engine/ImgEvtManager.h"

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/MainWnd.h"
#include "soui/SString.h"
#include "win32/messages.h"
#include "engine/EngineHost.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

bool CImgEvtManager::StartDetachedThread(const std::function<void()>& body) {
  try {
    std::thread(body).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void CImgEvtManager::StartWorker(std::function<void()> body) {
  if (startThread && startThread(body)) return;
  // No thread can start: the body runs here, so that the event still
  // completes instead of leaving the queue busy for good. Its completion
  // starts the next event, which comes back here while the body still runs:
  // that one waits and runs after it, so the queue goes round instead of
  // nesting once per queued event.
  inlineBodies_.push_back(std::move(body));
  if (runningInline_) return;
  runningInline_ = true;
  while (!inlineBodies_.empty()) {
    std::function<void()> next = std::move(inlineBodies_.front());
    inlineBodies_.pop_front();
    next();
  }
  runningInline_ = false;
}

CImgEvtManager::CImgEvtManager(ThumbnailStore* storePtr, IEngineHost* host)
    : store(storePtr), host_(host) {
  converter.store = storePtr;
  converter.host = host;
  converter.running = false;
}

CImgEvtManager::~CImgEvtManager() { ClearEvents(); }

void CImgEvtManager::SetHost(IEngineHost* host) {
  host_ = host;
  converter.host = host;
}

void CImgEvtManager::AppendEvent(const ImgEvent& event) { events.push_back(event); }

void CImgEvtManager::InsertEventFront(const ImgEvent& event) {
  events.insert(events.begin(), event);
  if (busy) ++frontInserted;
}

void CImgEvtManager::RemoveEvent(int32_t index) {
  if (events.empty() || index < 0 || index >= GetCount()) return;
  events.erase(events.begin() + index);
}

void CImgEvtManager::ClearEvents() { std::vector<ImgEvent>().swap(events); }

bool CImgEvtManager::IsQueued(ImgEventKind kind) const {
  for (const ImgEvent& e : events)
    if (e.kind == kind) return true;
  return false;
}

void CImgEvtManager::RunNextEvent() {
  if (events.empty() || busy) return;
  ImgEvent event = events[0];
  busy = true;
  switch (event.kind) {
    case EVT_LOAD_FILE:
      StartWorker([this, path = event.path] { LoadImageInfo(path); });
      break;
    case EVT_CONVERT:
      StartBatchThread();
      break;
    case EVT_LIST_CLEARED:
    case EVT_CLOSE:
      if (host_) {
        host_->ClearList();
      } else if (store) {
        store->Clear();
      }
      // Handled at once, nested in this call; after a close nothing runs again.
      if (event.kind == EVT_LIST_CLEARED) {
        // A close asked for meanwhile is not dropped with the rest: it runs
        // next, once this clear has completed.
        const bool closeWaiting = IsQueued(EVT_CLOSE);
        ClearEvents();
        if (closeWaiting) events = {event, ImgEvent{EVT_CLOSE, SStringW()}};
        frontInserted = 0;
        SendMainWndMessage(WM_EVENT_DONE, 0, 3);
      } else {
        ClearEvents();
        SendMainWndMessage(WM_CLOSE, 0, 0);
      }
      break;
    default:
      break;
  }
}

void CImgEvtManager::StartBatchThread() {
  converter.Start();
  StartWorker([this] { BatchTask(); });
}

void CImgEvtManager::FinishEvent() {
  busy = false;
  // The finished event sits behind those inserted at the front while it ran.
  RemoveEvent(frontInserted > 0 && frontInserted < GetCount() ? frontInserted : 0);
  frontInserted = 0;
  if (!events.empty()) RunNextEvent();
}

void CImgEvtManager::SetSettings(const ConvertSettings& value) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settings = value;
}

ConvertSettings CImgEvtManager::GetSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return settings;
}

void CImgEvtManager::LoadImageInfo(SStringW path) {
  SStringW reported;  // stays empty for a picture removed meanwhile
  bool ok = false;
  try {
    PictureItem item = store ? store->FindBySource(path) : PictureItem();
    // A picture removed before its turn has nothing to read and no tip to show.
    if (!item.sourcePath.IsEmpty()) {
      reported = item.sourcePath;
      ok = item.LoadInfo();
      if (ok) {
        store->SetBySource(path, item);
      } else {
        store->RemoveBySource(path);
      }
    }
  } catch (...) {
    // Whatever failed, the picture counts as unreadable and the event ends.
    ok = false;
    try {
      if (!reported.IsEmpty()) store->RemoveBySource(path);
    } catch (...) {
    }
  }
  try {
    SendPathMessage(WM_IMG_LOADED, reported, ok ? 1 : 0);
  } catch (...) {
  }
  SendMainWndMessage(WM_EVENT_DONE, 0, 0);
}

void CImgEvtManager::BatchTask() {
  int32_t converted = 0;
  try {
    converted = converter.Run(GetSettings());
  } catch (...) {
  }
  SendMainWndMessage(WM_EVENT_DONE, static_cast<WPARAM>(converted), 2);
}
