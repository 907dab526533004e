// The output path of one picture of a batch.
#include "engine/ConvertSettings.h"
#include "engine/BatchConverter.h"
#include "engine/PictureItem.h"

#include "foundation/FileNames.h"
#include "soui/SString.h"
#include "win32/files.h"

using SOUI::SStringW;

namespace {

// The product subfolder of the output folder, made when missing (with its
// parent when that is missing too); the output folder itself when it cannot be.
SStringW OutputFolderFor(const SStringW& outputFolder) {
  SStringW folder = outputFolder + L"/" + OUTPUT_SUBFOLDER_NAME;
  if (PathFileExistsW(folder) || CreateDirectoryW(folder, nullptr)) return folder;
  SStringW parent = folder.Left(folder.ReverseFind(L'/'));
  if (PathFileExistsW(parent)) return outputFolder;
  if (!CreateDirectoryW(parent, nullptr)) return outputFolder;
  if (!CreateDirectoryW(folder, nullptr)) return outputFolder;
  return folder;
}

// The name without its extension, as a visible name: a source called ".png"
// (a hidden file without an extension) must not give a hidden result.
SStringW VisibleTitle(const SStringW& fileName) {
  auto withoutLeadingDots = [](SStringW text) {
    int dots = 0;
    while (dots < text.GetLength() && text[dots] == L'.') ++dots;
    return text.Mid(dots);
  };
  const int dot = fileName.ReverseFind(L'.');
  SStringW title = withoutLeadingDots(dot < 0 ? fileName : fileName.Left(dot));
  if (title.IsEmpty()) title = withoutLeadingDots(fileName);
  return title.IsEmpty() ? SStringW(L"图片") : title;
}

}  // namespace

SStringW PictureItem::BuildOutputPath(ConvertSettings settings) const {
  SStringW folder = OutputFolderFor(settings.outputFolder);
  SStringW path = folder + L"/" + VisibleTitle(fileName) + L"." + outputExtension;
  return MakeUniqueFilePath(path, true);
}
