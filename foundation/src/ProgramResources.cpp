/*
 * Copies a resource of the running module into a file, looking it up by type and by its numeric id
 * written as decimal text. It fails on a null type, an empty resource or a failed read.
 */
#include "foundation/ProgramResources.h"

#include <string>
#include <vector>

#include "foundation/PathUtil.h"
#include "soui/SResProviderPE.h"

using SOUI::SStringW;

bool ExtractResourceToFile(uint16_t id, const wchar_t* type, const SStringW& path) {
  SOUI::SResProviderPE resources;
  if (!type || !resources.Init(nullptr, 0)) return false;
  std::wstring name = std::to_wstring(id);
  size_t size = resources.GetRawBufferSize(type, name.c_str());
  if (size == 0) return false;
  std::vector<unsigned char> data(size);
  if (!resources.GetRawBuffer(type, name.c_str(), data.data(), size)) return false;
  return WriteDataToFile(data.data(), size, path.c_str());
}
