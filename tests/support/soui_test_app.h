// Toolkit applications for tests: over resources held in memory (every
// lookup recorded) or over the UI package compiled into the test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "soui/IResProvider.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "soui/SResProviderPE.h"
#include "soui/SwndContainerImpl.h"

class MemResProvider : public SOUI::TObjRefImpl<SOUI::IResProvider> {
 public:
  void Put(const std::wstring& type, const std::wstring& name, const std::string& xml) {
    items_[Key(type.c_str(), name.c_str())] = xml;
  }
  void Add(const std::wstring& type, const std::wstring& name, const std::vector<uint8_t>& bytes) {
    items_[Key(type.c_str(), name.c_str())].assign(bytes.begin(), bytes.end());
  }
  BOOL HasResource(LPCWSTR type, LPCWSTR name) override {
    asked.emplace_back(type, name);
    return items_.count(Key(type, name)) > 0;
  }
  size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) override {
    auto it = items_.find(Key(type, name));
    return it == items_.end() ? 0 : it->second.size();
  }
  BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) override {
    auto it = items_.find(Key(type, name));
    if (it == items_.end() || size < it->second.size()) return FALSE;
    std::copy(it->second.begin(), it->second.end(), static_cast<char*>(buffer));
    return TRUE;
  }
  // (type, name) of every lookup, in order.
  std::vector<std::pair<std::wstring, std::wstring>> asked;

 private:
  static std::pair<std::wstring, std::wstring> Key(LPCWSTR type, LPCWSTR name) {
    return {SOUI::ToLower(type), SOUI::ToLower(name)};
  }
  std::map<std::pair<std::wstring, std::wstring>, std::string> items_;
};

// The application object with the cairo render factory and one provider:
// memory resources (Mem()) or, with package = true, the compiled-in package
// with its UI definition.
class TestSouiApp {
 public:
  explicit TestSouiApp(bool package = false) {
    SOUI::IRenderFactory* rf = nullptr;
    SOUI::CreateRenderFactory(&rf);
    app_ = new SOUI::SApplication(rf, nullptr);
    rf->Release();
    if (package) {
      auto* pe = new SOUI::SResProviderPE();
      pe->Init(nullptr, 0);
      app_->AddResProvider(pe, L"uidef:xml_init");
      pe->Release();
    } else {
      mem_ = new MemResProvider();
      app_->AddResProvider(mem_, nullptr);
    }
  }
  ~TestSouiApp() {
    delete app_;
    if (mem_) mem_->Release();
  }
  TestSouiApp(const TestSouiApp&) = delete;
  TestSouiApp& operator=(const TestSouiApp&) = delete;
  SOUI::SApplication* operator->() const { return app_; }
  SOUI::SApplication* Get() const { return app_; }
  MemResProvider* Mem() const { return mem_; }

 private:
  SOUI::SApplication* app_ = nullptr;
  MemResProvider* mem_ = nullptr;
};

// A plain root window over `area`, held by `container` alone.
inline SOUI::SWindow* SetPlainRoot(SOUI::SwndContainerImpl& container, const RECT& area) {
  auto* root = new SOUI::SWindow();
  container.SetRoot(root);
  root->Release();
  root->Move(area);
  return root;
}
