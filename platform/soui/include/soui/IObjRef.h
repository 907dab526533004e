// Reference counting shared by every toolkit object.
#pragma once

#include <atomic>
#include <memory>

namespace SOUI {

struct IObjRef {
  virtual ~IObjRef() = default;
  virtual long AddRef() = 0;
  virtual long Release() = 0;
  // Called once when the last reference goes; the default deletes the object.
  virtual void OnFinalRelease() = 0;
};

// Implements IObjRef on top of an interface; objects start with one reference.
template <class T>
class TObjRefImpl : public T {
 public:
  using T::T;
  long AddRef() override { return ++ref_; }
  long Release() override {
    long left = --ref_;
    if (left == 0) OnFinalRelease();
    return left;
  }
  void OnFinalRelease() override { delete this; }
  long GetRefCount() const { return ref_; }

 private:
  std::atomic<long> ref_{1};
};

// Holds one reference; copying adds one, destruction drops it.
template <class T>
class SAutoRefPtr {
 public:
  SAutoRefPtr() = default;
  SAutoRefPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  SAutoRefPtr(const SAutoRefPtr& o) : SAutoRefPtr(o.p_) {}
  SAutoRefPtr(SAutoRefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~SAutoRefPtr() { if (p_) p_->Release(); }
  SAutoRefPtr& operator=(T* p) {
    if (p) p->AddRef();
    if (p_) p_->Release();
    p_ = p;
    return *this;
  }
  SAutoRefPtr& operator=(const SAutoRefPtr& o) { return *this = o.p_; }
  SAutoRefPtr& operator=(SAutoRefPtr&& o) noexcept {
    if (this != std::addressof(o)) {  // operator& is overloaded
      if (p_) p_->Release();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  // Takes over a reference the caller already owns (a fresh object).
  void Attach(T* p) {
    if (p_) p_->Release();
    p_ = p;
  }
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  operator T*() const { return p_; }
  T** operator&() { return &p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace SOUI
