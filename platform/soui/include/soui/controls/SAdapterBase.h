// List adapters: the data side of the list, tile and multi-column list views.
// A view registers an observer with its adapter; the adapter tells every
// observer when its data changed, and the view rebuilds its visible items.
#pragma once

#include <pugixml.hpp>

#include <atomic>
#include <vector>

#include "soui/IObjRef.h"
#include "soui/SString.h"
#include "win32/types.h"

namespace SOUI {

class SWindow;

struct ILvDataSetObserver : IObjRef {
  // The data changed: counts and contents must be read again.
  virtual void onChanged() = 0;
  // The data is no longer valid: the view redraws its items from scratch.
  virtual void onInvalidated() = 0;
  // One item changed.
  virtual void OnItemChanged(int position) = 0;
};

struct ILvAdapter : IObjRef {
  virtual void registerDataSetObserver(ILvDataSetObserver* observer) = 0;
  virtual void unregisterDataSetObserver(ILvDataSetObserver* observer) = 0;
  virtual int getCount() = 0;
  // Fills the item window for the position. The item window starts without
  // children; the adapter builds it from the template when it has none.
  virtual void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) = 0;
  // The view type of the item in a state (hover 1, checked 4); views keep
  // one recycle bin per type.
  virtual int getItemViewType(int position, DWORD dwState) = 0;
  virtual int getViewTypeCount() = 0;
  virtual bool isEmpty() = 0;
  virtual ULONG_PTR getItemData(int position) = 0;
  // The tooltip or accessible text of an item.
  virtual SStringW getItemDesc(int position) = 0;
  // Called once with the view's template element when the adapter is set.
  virtual void InitByTemplate(pugi::xml_node xmlTemplate) = 0;
  // The size an item wants for a flexible-height list (wid, hei: the space offered).
  virtual SIZE getViewDesiredSize(int position, SWindow* pItem, int wid, int hei) = 0;
};

// Column sort marks of the header and the multi-column adapter.
enum { ST_NULL = 0, ST_UP = 1, ST_DOWN = 2 };

// The multi-column list view's adapter: rows plus the column names that bind
// template cells to header columns, and sorting on a header click.
struct IMcAdapter : ILvAdapter {
  virtual SStringW GetColumnName(int iCol) const = 0;
  // Sorts on column iCol; stFlags holds every column's sort flag and may be
  // changed. False leaves the list as it is.
  virtual bool OnSort(int iCol, UINT* stFlags, int nCols) = 0;
};

// Reference count 1 at construction, the observer list, and the defaults of
// every slot but getCount and getView.
template <class BaseInterface>
class SAdapterBaseT : public BaseInterface {
 public:
  SAdapterBaseT() = default;
  ~SAdapterBaseT() override {
    for (ILvDataSetObserver* o : observers_) o->Release();
  }

  long AddRef() override { return ++ref_; }
  long Release() override {
    long left = --ref_;
    if (left == 0) this->OnFinalRelease();
    return left;
  }
  void OnFinalRelease() override { delete this; }
  long GetRefCount() const { return ref_; }

  // A second registration of the same observer is ignored.
  void registerDataSetObserver(ILvDataSetObserver* observer) override {
    if (!observer) return;
    for (ILvDataSetObserver* o : observers_)
      if (o == observer) return;
    observer->AddRef();
    observers_.push_back(observer);
  }
  void unregisterDataSetObserver(ILvDataSetObserver* observer) override {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
      if (*it == observer) {
        observers_.erase(it);
        observer->Release();
        return;
      }
    }
  }
  size_t GetObserverCount() const { return observers_.size(); }

  void notifyDataSetChanged() {
    ForEachObserver([](ILvDataSetObserver* o) { o->onChanged(); });
  }
  void notifyDataSetInvalidated() {
    ForEachObserver([](ILvDataSetObserver* o) { o->onInvalidated(); });
  }
  void notifyItemDataChanged(int position) {
    ForEachObserver([position](ILvDataSetObserver* o) { o->OnItemChanged(position); });
  }

  int getItemViewType(int position, DWORD dwState) override { return 0; }
  int getViewTypeCount() override { return 1; }
  bool isEmpty() override { return this->getCount() <= 0; }
  ULONG_PTR getItemData(int position) override { return 0; }
  SStringW getItemDesc(int position) override { return SStringW(); }
  void InitByTemplate(pugi::xml_node xmlTemplate) override {}
  SIZE getViewDesiredSize(int position, SWindow* pItem, int wid, int hei) override;

 private:
  // Observers may unregister themselves while being told: walk a copy that
  // keeps each of them alive for its call.
  template <class Fn>
  void ForEachObserver(Fn fn) {
    std::vector<ILvDataSetObserver*> copy = observers_;
    for (ILvDataSetObserver* o : copy) o->AddRef();
    for (ILvDataSetObserver* o : copy) fn(o);
    for (ILvDataSetObserver* o : copy) o->Release();
  }
  std::atomic<long> ref_{1};
  std::vector<ILvDataSetObserver*> observers_;
};

// The item window's own wanted size (declared where SWindow is known).
SIZE GetItemDesiredSize(SWindow* pItem, int wid, int hei);

template <class BaseInterface>
SIZE SAdapterBaseT<BaseInterface>::getViewDesiredSize(int position, SWindow* pItem, int wid, int hei) {
  return GetItemDesiredSize(pItem, wid, hei);
}

class SAdapterBase : public SAdapterBaseT<ILvAdapter> {};

class SMcAdapterBase : public SAdapterBaseT<IMcAdapter> {
 public:
  SStringW GetColumnName(int iCol) const override { return SStringW(); }
  bool OnSort(int iCol, UINT* stFlags, int nCols) override { return false; }
};

}  // namespace SOUI
