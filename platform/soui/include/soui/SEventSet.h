// Event subscribers of a window: callables that can tell whether they are
// the same subscriber, so that subscribing twice keeps one.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "soui/SEvents.h"

namespace SOUI {

struct ISlotFunctor {
  virtual ~ISlotFunctor() = default;
  // True when the event was handled.
  virtual bool operator()(EventArgs* evt) = 0;
  virtual ISlotFunctor* Clone() const = 0;
  virtual bool Equal(const ISlotFunctor& other) const = 0;
};

class FreeFunctionSlot : public ISlotFunctor {
 public:
  using Fn = bool (*)(EventArgs*);
  explicit FreeFunctionSlot(Fn fn) : fn_(fn) {}
  bool operator()(EventArgs* evt) override { return fn_(evt); }
  ISlotFunctor* Clone() const override { return new FreeFunctionSlot(fn_); }
  bool Equal(const ISlotFunctor& other) const override {
    auto* o = dynamic_cast<const FreeFunctionSlot*>(&other);
    return o && o->fn_ == fn_;
  }

 private:
  Fn fn_;
};

template <class T>
class MemberFunctionSlot : public ISlotFunctor {
 public:
  using Fn = bool (T::*)(EventArgs*);
  MemberFunctionSlot(Fn fn, T* obj) : fn_(fn), obj_(obj) {}
  bool operator()(EventArgs* evt) override { return (obj_->*fn_)(evt); }
  ISlotFunctor* Clone() const override { return new MemberFunctionSlot(fn_, obj_); }
  bool Equal(const ISlotFunctor& other) const override {
    auto* o = dynamic_cast<const MemberFunctionSlot*>(&other);
    return o && o->fn_ == fn_ && o->obj_ == obj_;
  }

 private:
  Fn fn_;
  T* obj_;
};

inline FreeFunctionSlot Subscriber(bool (*fn)(EventArgs*)) { return FreeFunctionSlot(fn); }
template <class T>
MemberFunctionSlot<T> Subscriber(bool (T::*fn)(EventArgs*), T* obj) {
  return MemberFunctionSlot<T>(fn, obj);
}

class SEventSet {
 public:
  // False (and nothing added) when an equal subscriber is already there.
  bool subscribeEvent(int eventId, const ISlotFunctor& slot);
  bool unsubscribeEvent(int eventId, const ISlotFunctor& slot);
  // Calls the event's subscribers in order; each that handles it counts.
  void FireEvent(EventArgs& evt);
  size_t GetSubscriberCount(int eventId) const;
  void RemoveAll() { slots_.clear(); }

 private:
  std::map<int, std::vector<std::unique_ptr<ISlotFunctor>>> slots_;
};

}  // namespace SOUI
