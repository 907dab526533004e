/*
 * Registry of object factories keyed by object type plus lower-cased class name, so name lookups
 * ignore case. RegisterFactory stores a clone of the given factory, and the map holds that clone.
 * CreateObject and GetBaseClassName find the clone by the same key and ask it for a new object or
 * its base class name.
 */
#include "soui/SObjectFactory.h"

#include "soui/SAttrParse.h"

namespace SOUI {

bool SObjectFactoryMgr::RegisterFactory(const IObjectFactory& factory, bool replace) {
  SObjectInfo info = factory.GetObjectInfo();
  auto key = std::make_pair(info.type, ToLower(info.name));
  auto it = factories_.find(key);
  // For a key that is already present without replace, the call returns false and keeps the
  // existing factory.
  if (it != factories_.end() && !replace) return false;
  // The stored clone replaces any clone already held for the key.
  factories_[key].reset(factory.Clone());
  return true;
}

bool SObjectFactoryMgr::UnregisterFactory(LPCWSTR name, int type) {
  return factories_.erase(std::make_pair(type, ToLower(name))) > 0;
}

bool SObjectFactoryMgr::HasFactory(LPCWSTR name, int type) const {
  return factories_.count(std::make_pair(type, ToLower(name))) > 0;
}

SObject* SObjectFactoryMgr::CreateObject(LPCWSTR name, int type) const {
  auto it = factories_.find(std::make_pair(type, ToLower(name)));
  return it == factories_.end() ? nullptr : it->second->NewObject();
}

LPCWSTR SObjectFactoryMgr::GetBaseClassName(LPCWSTR name, int type) const {
  auto it = factories_.find(std::make_pair(type, ToLower(name)));
  return it == factories_.end() ? nullptr : it->second->BaseClassName();
}

// Counts by scanning every entry and comparing the type half of each key.
size_t SObjectFactoryMgr::GetCount(int type) const {
  size_t n = 0;
  for (const auto& entry : factories_)
    if (entry.first.first == type) ++n;
  return n;
}

}  // namespace SOUI
