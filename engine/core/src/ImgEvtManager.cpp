// The background event queue and its worker threads.
#include "engine/ImgEvtManager.h"

#include <system_error>
#include <thread>
#include <utility>

#include "EngineDeps.h"
#include "engine/EngineHost.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

namespace {

// Workers are detached; when no thread can be started the body runs here, so
// the event still completes instead of leaving the queue busy for good.
template <class Body>
void StartDetached(Body body) {
  try {
    std::thread(body).detach();
  } catch (const std::system_error&) {
    body();
  }
}

}  // namespace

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
  if (busy) frontInserted = true;
}

void CImgEvtManager::RemoveEvent(int32_t index) {
  if (events.empty() || index < 0 || index >= GetCount()) return;
  events.erase(events.begin() + index);
}

void CImgEvtManager::ClearEvents() { std::vector<ImgEvent>().swap(events); }

void CImgEvtManager::RunNextEvent() {
  if (events.empty() || busy) return;
  ImgEvent event = events[0];
  busy = true;
  switch (event.kind) {
    case EVT_LOAD_FILE:
      StartDetached([this, path = event.path] { LoadImageInfo(path); });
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
      ClearEvents();
      // Handled at once, nested in this call; after a close nothing runs again.
      if (event.kind == EVT_LIST_CLEARED) {
        SendMainWndMessage(WM_EVENT_DONE, 0, 3);
      } else {
        SendMainWndMessage(WM_CLOSE, 0, 0);
      }
      break;
    default:
      break;
  }
}

void CImgEvtManager::StartBatchThread() {
  converter.Start();
  StartDetached([this] { BatchTask(); });
}

void CImgEvtManager::FinishEvent() {
  busy = false;
  RemoveEvent(frontInserted && GetCount() > 1 ? 1 : 0);
  frontInserted = false;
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
