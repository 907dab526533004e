// The batch: every picture of the store in list order, reported to the main
// window in a fixed message order.
#include "engine/BatchConverter.h"

#include "foundation/MainWnd.h"
#include "soui/SString.h"
#include "engine/EngineHost.h"
#include "engine/PictureInfo.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

namespace {

void ReportFailed(int32_t index, const SStringW& sourcePath) {
  SendPathMessage(WM_ERROR_LOG, sourcePath, 0);
  SendPathMessage(WM_ITEM_RESULT, sourcePath, 0);
  SendMainWndMessage(WM_BATCH_PROGRESS, static_cast<WPARAM>(index), 0);
}

}  // namespace

void BatchConverter::Start() { running.exchange(true); }

void BatchConverter::Stop() { running.exchange(false); }

int32_t BatchConverter::Run(ConvertSettings settings) {
  int32_t converted = 0;
  if (!store) return 0;
  for (int32_t i = 0; i < store->GetCount(); ++i) {
    if (!running.load()) break;
    PictureItem item = store->GetAt(i);
    // The list shrank since the count was read: it has ended.
    if (item.sourcePath.IsEmpty()) break;
    try {
      if (ConvertAt(i, item, settings)) ++converted;
    } catch (...) {
      // Nothing may end the batch thread: the picture counts as failed.
      try {
        ReportFailed(i, item.sourcePath);
      } catch (...) {
      }
    }
  }
  return converted;
}

bool BatchConverter::ConvertAt(int32_t index, PictureItem& item, const ConvertSettings& settings) {
  if (!item.infoLoaded) {
    bool ok = item.LoadInfo();
    // Written back by source path in one locked step, so a row removed
    // meanwhile cannot make the write hit another picture.
    store->SetBySource(item.sourcePath, item);
    SendPathMessage(WM_IMG_LOADED, item.sourcePath, ok ? 1 : 0);
  }
  SStringW out = item.BuildOutputPath(settings);
  if (host) host->SetLastOutputPath(out);
  const uint32_t w = static_cast<uint32_t>(item.width * settings.scaleRatio);
  const uint32_t h = static_cast<uint32_t>(item.height * settings.scaleRatio);
  if (w > kPictureSizeLimit || h > kPictureSizeLimit) {
    PostMainWndMessage(WM_SIZE_LIMIT_TIP, 0, 0);
    SendMainWndMessage(WM_BATCH_PROGRESS, static_cast<WPARAM>(index), 0);
    SendPathMessage(WM_ITEM_RESULT, item.sourcePath, 0);
    SendPathMessage(WM_ERROR_LOG, item.sourcePath, 1);
    return false;
  }
  bool ok = ConvertOnePicture(item.sourcePath, out, settings.noiseLevel, settings.scaleRatio,
                              settings.modelFolder);
  if (!ok) {
    ReportFailed(index, item.sourcePath);
    return false;
  }
  SendPathMessage(WM_ITEM_RESULT, item.sourcePath, 1);
  SendMainWndMessage(WM_BATCH_PROGRESS, static_cast<WPARAM>(index), 0);
  return true;
}
