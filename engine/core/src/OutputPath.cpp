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

}  // namespace

SStringW PictureItem::BuildOutputPath(ConvertSettings settings) const {
  SStringW folder = OutputFolderFor(settings.outputFolder);
  int dot = fileName.ReverseFind(L'.');
  SStringW title = dot < 0 ? fileName : fileName.Left(dot);
  SStringW path = folder + L"/" + title + L"." + outputExtension;
  return MakeUniqueFilePath(path, true);
}
