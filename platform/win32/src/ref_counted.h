// Reference counting and QueryInterface for the layer's COM-shaped objects:
// each answers for IUnknown and its own interface, and goes with its last Release.
#pragma once

#include <atomic>

#include "win32/ole.h"

namespace win32_internal {

template <class Base>
class RefCounted : public Base {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == OwnIid()) {
      *object = static_cast<Base*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 protected:
  virtual ~RefCounted() = default;
  virtual const IID& OwnIid() const = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace win32_internal
