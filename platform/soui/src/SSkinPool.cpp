/*
 * Stores skins keyed by name and scale, holding one reference per entry. LoadSkins creates one
 * skin per element through the factories, initialises it from the element, and keeps it if it is
 * named and its key is new. GetSkin returns an exact match, or scales another entry with the same
 * name and caches the copy under the requested scale.
 */
#include "soui/SSkinPool.h"

#include "WideText.h"
#include "soui/SObjectFactory.h"

namespace SOUI {

SSkinPool::~SSkinPool() { RemoveAll(); }

int SSkinPool::LoadSkins(pugi::xml_node defs, const SObjectFactoryMgr& factories) {
  int added = 0;
  // Walks defs and each following sibling, so the caller passes the first definition node.
  // Comments and other non-element nodes are skipped.
  for (pugi::xml_node def = defs; def; def = def.next_sibling()) {
    if (def.type() != pugi::node_element) continue;
    SObject* obj = factories.CreateObject(Utf8ToWide(def.name()).c_str(), Skin);
    auto* skin = dynamic_cast<ISkinObj*>(obj);
    if (!skin) {
      if (obj) obj->Release();
      continue;
    }
    skin->InitFromXml(def);
    // Unnamed skins and duplicate keys are dropped. Release gives up the creation reference, while
    // the pool keeps its own reference.
    if (*skin->GetName() && AddSkin(skin)) ++added;
    skin->Release();
  }
  return added;
}

bool SSkinPool::AddSkin(ISkinObj* skin) {
  if (!skin) return false;
  auto key = std::make_pair(std::wstring(skin->GetName()), skin->GetScale());
  // The first skin stored under a key wins; later ones are refused.
  if (skins_.count(key)) return false;
  skin->AddRef();
  skins_[key] = skin;
  return true;
}

ISkinObj* SSkinPool::GetSkin(LPCWSTR name, int scale) {
  if (!name) return nullptr;
  auto it = skins_.find(std::make_pair(std::wstring(name), scale));
  // The pointer is lent without AddRef; the pool keeps ownership.
  if (it != skins_.end()) return it->second;
  // Scale from the skin as defined (any scale it was defined at).
  for (auto& [key, skin] : skins_) {
    if (key.first != name) continue;
    // The source is the first entry with this name in the map's iteration order.
    ISkinObj* copy = skin->Scale(scale);
    // If scaling fails, the source skin is returned at its own scale and nothing is cached, so the
    // next call tries again.
    if (!copy) return skin;
    // The pool takes over the reference returned by Scale. Returning at once avoids continuing the
    // loop after inserting into the map.
    skins_[std::make_pair(std::wstring(name), scale)] = copy;
    return copy;
  }
  return nullptr;
}

void SSkinPool::RemoveAll() {
  for (auto& entry : skins_) entry.second->Release();
  skins_.clear();
}

}  // namespace SOUI
