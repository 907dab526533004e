// A toolkit application with the program's header and list classes, a
// container that records window timers, and an adapter that records what
// the list asks of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/SHeaderCtrlEx.h"
#include "controls/SMCListViewEx.h"
#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"
#include "../support/soui_test_app.h"

class RecordingAdapter : public SOUI::SAdapterBaseT<SOUI::IMultiSelectAdapter> {
 public:
  explicit RecordingAdapter(int count) : count_(count) {}
  int getCount() override { return count_; }
  void SetCount(int count) { count_ = count; }
  void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override {
    if (pItem->GetChildrenCount() == 0) {
      pItem->InitFromXml(xmlTemplate);
      ++panelsBuilt;
    }
    Query(L"view", position);
    ++views;  // its own state after the handler: the adapter outlives its own call
  }
  SOUI::SStringW GetColumnName(int iCol) const override {
    Query(L"column", iCol);
    return iCol == 0 ? L"col_a" : iCol == 1 ? L"col_b" : L"";
  }
  bool OnSort(int, UINT*, int) override { return false; }

  void ToggleItemSelected(int row) override {
    Log(L"toggle", row);
    if (!selected.erase(row)) selected.insert(row);
  }
  void SelectItemsTo(int row) override { Log(L"to", row); }
  void SetCurrentItem(int row) override { Log(L"cur", row); }
  bool IsItemSelected(int row) override {
    Query(L"selected", row);
    return selected.count(row) > 0;
  }
  void BeginBandSelect(int row) override { Log(L"begin", row); }
  void ExtendBandSelect(int row) override { Log(L"extend", row); }
  void EndBandSelect() override { Record(L"end"); }
  void DropSelectedItems(int position) override { Log(L"drop", position); }

  std::vector<std::wstring> calls;
  // Runs after each call is logged, with its line: a handler of the list's user.
  std::function<void(const std::wstring&)> onCall;
  // Runs at each question the list asks while it builds its rows ("view 3",
  // "selected 3", "column 0"), before the adapter answers.
  std::function<void(const std::wstring&)> onQuery;
  std::set<int> selected;
  int views = 0;
  int panelsBuilt = 0;
  int answered = 0;

 private:
  void Log(const wchar_t* what, int row) { Record(std::wstring(what) + L" " + std::to_wstring(row)); }
  void Query(const wchar_t* what, int row) const {
    if (onQuery) onQuery(std::wstring(what) + L" " + std::to_wstring(row));
  }
  void Record(const std::wstring& line) {
    calls.push_back(line);
    if (onCall) onCall(line);
    ++answered;  // its own state after the handler: the adapter outlives its own call
  }
  int count_;
};

class TimerContainer : public SOUI::SwndContainerImpl {
 public:
  BOOL SetSwndTimer(SOUI::SWND swnd, UINT id, UINT ms) override {
    timers.push_back(L"set " + std::to_wstring(id) + L" " + std::to_wstring(ms));
    return TRUE;
  }
  void KillSwndTimer(SOUI::SWND swnd, UINT id) override { timers.push_back(L"kill " + std::to_wstring(id)); }
  std::vector<std::wstring> timers;
};

// One mouse message of a gesture, at list coordinates.
struct Step {
  UINT msg;
  WPARAM keys;
  int x, y;
};

class ListFixture : public ::testing::Test {
 protected:
  // Rows of 30 pixels under a 30-pixel header: row r spans y 30 + 30r .. 60 + 30r.
  static constexpr int kRowHeight = 30;
  static int RowY(int row, int offset = 15) { return 30 + row * kRowHeight + offset; }

  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    (*app)->RegisterWindowClass<SOUI::SHeaderCtrlEx>();
    (*app)->RegisterWindowClass<SOUI::SMCListViewEx>();
    root = SetPlainRoot(container, RECT{0, 0, 400, 400});
  }
  void TearDown() override {
    if (adapter) adapter->Release();
    container.SetRoot(nullptr);
    app.reset();
  }
  static constexpr const wchar_t* kCells = L"<window name=\"col_a\"/><window name=\"col_b\"/>";
  // A 300 x 330 list (ten rows show) with `count` rows; it replaces the last one.
  SOUI::SMCListViewEx* MakeList(int count, const std::wstring& attrs = L"", const std::wstring& header = L"",
                                const std::wstring& cells = kCells) {
    if (list) root->DestroyChild(list);
    if (adapter) adapter->Release();
    list = nullptr;
    adapter = nullptr;
    const std::wstring xml =
        L"<mclistviewex name=\"lv\" pos=\"0,0\" size=\"300,330\" headerHeight=\"30\" " + attrs +
        L"><header2 name=\"hdr\" " + header +
        L"><items><item width=\"100\">a</item><item width=\"100\">b</item></items></header2>"
        L"<template itemHeight=\"30\">" + cells + L"</template></mclistviewex>";
    EXPECT_TRUE(root->CreateChildrenFromXml(xml.c_str()));
    list = root->FindChildByName2<SOUI::SMCListViewEx>(L"lv");
    EXPECT_NE(nullptr, list);
    adapter = new RecordingAdapter(count);
    list->SetAdapter(adapter);
    container.UpdateLayout();
    return list;
  }
  void Send(UINT msg, WPARAM keys, int x, int y) { container.DoFrameEvent(msg, keys, MAKELPARAM(x, y)); }
  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) Send(s.msg, s.keys, s.x, s.y);
  }
  void Fire(UINT id) { container.OnSwndTimer(list->GetSwnd(), id); }
  // Paints the whole root, as the host window would.
  void Paint() {
    SOUI::IRenderTarget* rt = nullptr;
    ASSERT_TRUE((*app)->GetRenderFactory()->CreateRenderTarget(&rt, 400, 400));
    root->PaintTree(rt, RECT{0, 0, 400, 400});
    rt->Release();
  }

  std::unique_ptr<TestSouiApp> app;
  SOUI::SWindow* root = nullptr;
  TimerContainer container;
  SOUI::SMCListViewEx* list = nullptr;
  RecordingAdapter* adapter = nullptr;
};
