// Skins by name, built from the UI definition's skin definitions; scaled
// copies are made on first use and kept.
#pragma once

#include <map>
#include <string>
#include <utility>

#include <pugixml.hpp>

#include "soui/SSkinObjBase.h"

namespace SOUI {

class SObjectFactoryMgr;

class SSkinPool {
 public:
  ~SSkinPool();
  // Creates a skin per element through the factories (element name = class);
  // elements of unknown classes or without a name are skipped. Returns how many were added.
  int LoadSkins(pugi::xml_node defs, const SObjectFactoryMgr& factories);
  // Adds a skin under its name (a reference is kept); false when the name is taken.
  bool AddSkin(ISkinObj* skin);
  // Not owned by the caller; null when unknown.
  ISkinObj* GetSkin(LPCWSTR name, int scale = 100);
  void RemoveAll();
  size_t GetCount() const { return skins_.size(); }

 private:
  std::map<std::pair<std::wstring, int>, ISkinObj*> skins_;
};

}  // namespace SOUI
