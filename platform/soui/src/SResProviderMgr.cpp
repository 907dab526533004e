/*
 * Keeps an ordered list of resource providers, taking a reference on each when it is added and
 * dropping it on removal or destruction. Lookups search from the most recently added provider
 * backwards, so a later provider overrides earlier ones for the same type and name. The byte and
 * XML helpers pick one provider with Find and then ask that provider for the size and the content.
 */
#include "soui/SResProviderMgr.h"

#include <algorithm>

namespace SOUI {

SResProviderMgr::~SResProviderMgr() { RemoveAll(); }

void SResProviderMgr::AddResProvider(IResProvider* provider) {
  if (!provider) return;
  // The same provider may be added twice; it then has two entries and two references.
  provider->AddRef();
  providers_.push_back(provider);
}

void SResProviderMgr::RemoveResProvider(IResProvider* provider) {
  // Only the first matching entry is removed, along with one reference.
  auto it = std::find(providers_.begin(), providers_.end(), provider);
  if (it == providers_.end()) return;
  providers_.erase(it);
  provider->Release();
}

void SResProviderMgr::RemoveAll() {
  for (IResProvider* p : providers_) p->Release();
  providers_.clear();
}

IResProvider* SResProviderMgr::Find(LPCWSTR type, LPCWSTR name) const {
  // Reverse order gives the newest provider priority.
  for (auto it = providers_.rbegin(); it != providers_.rend(); ++it)
    if ((*it)->HasResource(type, name)) return *it;
  return nullptr;
}

BOOL SResProviderMgr::HasResource(LPCWSTR type, LPCWSTR name) const { return Find(type, name) != nullptr; }

size_t SResProviderMgr::GetRawBufferSize(LPCWSTR type, LPCWSTR name) const {
  IResProvider* p = Find(type, name);
  return p ? p->GetRawBufferSize(type, name) : 0;
}

BOOL SResProviderMgr::GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) const {
  IResProvider* p = Find(type, name);
  return p ? p->GetRawBuffer(type, name, buffer, size) : FALSE;
}

std::vector<unsigned char> SResProviderMgr::GetRawBytes(LPCWSTR type, LPCWSTR name) const {
  std::vector<unsigned char> bytes;
  IResProvider* p = Find(type, name);
  if (!p) return bytes;
  bytes.resize(p->GetRawBufferSize(type, name));
  // A zero-size resource and a failed read both give an empty vector, the same result as a missing
  // resource.
  if (bytes.empty() || !p->GetRawBuffer(type, name, bytes.data(), bytes.size())) bytes.clear();
  return bytes;
}

BOOL SResProviderMgr::LoadXmlDocument(pugi::xml_document& doc, LPCWSTR name, LPCWSTR type) const {
  // This function takes name before type, while GetRawBytes takes type before name.
  std::vector<unsigned char> bytes = GetRawBytes(type, name);
  if (bytes.empty()) return FALSE;
  // Strings inside the toolkit are wide; pugixml keeps UTF-8, converted on use.
  pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  return r ? TRUE : FALSE;
}

}  // namespace SOUI
