// The batch: every picture of the store in list order, reported to the main
// window in a fixed message order.
#include "engine/BatchConverter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "atomicfile/WriteFileAtomically.h"
#include "converter/ConverterMain.h"

#include "foundation/MainWnd.h"
#include "soui/SString.h"
#include "engine/EngineHost.h"
#include "engine/PictureInfo.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"
#include "win32/files.h"

using SOUI::SStringW;

namespace {

void ReportFailed(int32_t index, const SStringW& sourcePath) {
  SendPathMessage(WM_ERROR_LOG, sourcePath, 0);
  SendPathMessage(WM_ITEM_RESULT, sourcePath, 0);
  SendMainWndMessage(WM_BATCH_PROGRESS, static_cast<WPARAM>(index), 0);
}

// A result needs room for at least this much; a folder that cannot take it
// fails the picture before the network runs for nothing.
constexpr size_t kWriteProbeBytes = 64 * 1024;

// What the list shows for a result that cannot be written, kept short for its
// state column.
SStringW WriteFailureText(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return L"失败：无写入权限";
    case ENOSPC:
    case EDQUOT:
      return L"失败：磁盘已满";
    case ENOENT:
    case ENOTDIR:
      return L"失败：文件夹不存在";
    default:
      return L"失败：无法写入";
  }
}

// The folder part of an output path, as the file layer takes it.
std::string NativeFolderOf(const SStringW& outputPath) {
  const int slash = outputPath.ReverseFind(L'/');
  const SStringW folder = slash <= 0 ? SStringW(slash == 0 ? L"/" : L".") : outputPath.Left(slash);
  return WidePathToNative(folder.c_str());
}

}  // namespace

void BatchConverter::Start() { running.exchange(true); }

void BatchConverter::Stop() { running.exchange(false); }

int32_t BatchConverter::Run(ConvertSettings settings) {
  int32_t converted = 0;
  if (!store) return 0;
  // Pictures are taken by source path, never by index: the user may remove
  // one while another converts, which shifts every later index. The next
  // picture is the first listed one this batch has not handled yet.
  std::unordered_set<std::wstring> handled;
  while (running.load()) {
    PictureItem item;
    if (store->FindFirst([&](const SStringW& source) { return handled.count(source.c_str()) == 0; }, item) < 0)
      break;
    handled.insert(item.sourcePath.c_str());
    try {
      if (ConvertOne(item, settings)) ++converted;
    } catch (...) {
      // Nothing may end the batch thread: the picture counts as failed.
      try {
        const int32_t index = store->IndexOf(item.sourcePath);
        if (index >= 0) ReportFailed(index, item.sourcePath);
      } catch (...) {
      }
    }
  }
  return converted;
}

bool BatchConverter::ConvertOne(PictureItem& item, const ConvertSettings& settings) {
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
    // A picture that left the list meanwhile is reported no more.
    const int32_t index = store->IndexOf(item.sourcePath);
    if (index < 0) return false;
    PostMainWndMessage(WM_SIZE_LIMIT_TIP, 0, 0);
    SendMainWndMessage(WM_BATCH_PROGRESS, static_cast<WPARAM>(index), 0);
    SendPathMessage(WM_ITEM_RESULT, item.sourcePath, 0);
    SendPathMessage(WM_ERROR_LOG, item.sourcePath, 1);
    return false;
  }
  const std::string folder = NativeFolderOf(out);
  const int writeError = atomicfile::ProbeFolderForWrite(folder, kWriteProbeBytes);
  if (writeError != 0) {
    std::fprintf(stderr, "cannot write into '%s': %s\n", folder.c_str(), std::strerror(writeError));
    const int32_t index = store->IndexOf(item.sourcePath);
    if (index < 0) return false;
    store->SetFailureText(item.sourcePath, WriteFailureText(writeError));
    ReportFailed(index, item.sourcePath);
    return false;
  }
  store->SetFailureText(item.sourcePath, SStringW());
  bool ok = ConvertOnePicture(item.sourcePath, out, settings.noiseLevel, settings.scaleRatio,
                              settings.modelFolder);
  // Removed while it converted: the picture left the list, so its result
  // goes too and nothing is reported. The lookup is the moment the picture
  // counts as done; a removal after it keeps the result, as for any picture
  // removed after its conversion.
  const int32_t index = store->IndexOf(item.sourcePath);
  if (index < 0) {
    if (ok) DeleteFileW(out.c_str());
    return false;
  }
  if (!ok) {
    // The disk can fill after the probe, while the network runs: the writer's
    // reason shows as the probe's would.
    const int writeErrno = ConverterLastWriteErrno();
    if (writeErrno != 0) store->SetFailureText(item.sourcePath, WriteFailureText(writeErrno));
    ReportFailed(index, item.sourcePath);
    return false;
  }
  SendPathMessage(WM_ITEM_RESULT, item.sourcePath, 1);
  SendMainWndMessage(WM_BATCH_PROGRESS, static_cast<WPARAM>(index), 0);
  return true;
}
