// Base of every toolkit object made from XML: reference count, class identity
// (XML class name and object type) and attributes.
#pragma once

#include <pugixml.hpp>

#include <atomic>

#include "soui/IObjRef.h"
#include "win32/types.h"

namespace SOUI {

// Object types a factory hands out.
enum SObjectType { Undef = 0, Window = 1, Skin = 2 };

// Declares the class identity of theClass (derived from baseClass): its XML
// class name, its object type and the class test over the base chain.
#define SOUI_CLASS_NAME_EX(theClass, baseClass, classname, clsType)                      \
 public:                                                                                 \
  static LPCWSTR GetClassName() { return classname; }                                    \
  static int GetClassType() { return clsType; }                                          \
  static LPCWSTR BaseClassName() { return baseClass::GetClassName(); }                   \
  LPCWSTR GetObjectClass() const override { return classname; }                          \
  int GetObjectType() const override { return clsType; }                                 \
  BOOL IsClass(LPCWSTR name) const override {                                            \
    return ::SOUI::SObject::ClassNameIs(name, classname) || baseClass::IsClass(name);     \
  }                                                                                      \
                                                                                         \
 private:                                                                                \
  using __thisClass = theClass;                                                          \
                                                                                         \
 public:

class SObject : public IObjRef {
 public:
  SObject() = default;
  SObject(const SObject&) = delete;
  SObject& operator=(const SObject&) = delete;
  ~SObject() override = default;

  long AddRef() override { return ++ref_; }
  long Release() override;
  void OnFinalRelease() override { delete this; }

  static LPCWSTR GetClassName() { return L"object"; }
  static int GetClassType() { return Undef; }
  virtual LPCWSTR GetObjectClass() const { return GetClassName(); }
  virtual int GetObjectType() const { return Undef; }
  // True for the object's class and every base class name (any case).
  virtual BOOL IsClass(LPCWSTR name) const { return FALSE; }

  // S_OK: taken, and at run time the owner may relayout or redraw;
  // S_FALSE: taken, nothing further needed; E_FAIL: not taken.
  virtual HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading);
  // Every attribute result passes through here.
  virtual HRESULT AfterAttribute(LPCWSTR name, LPCWSTR value, BOOL loading, HRESULT hr) { return hr; }
  // Applies the element's attributes (loading = TRUE), then OnInitFinished.
  virtual BOOL InitFromXml(pugi::xml_node node);
  virtual void OnInitFinished(pugi::xml_node node) {}

  static bool ClassNameIs(LPCWSTR a, LPCWSTR b);

 private:
  std::atomic<long> ref_{1};
};

}  // namespace SOUI
