// Object factories by XML class name, and the registry that layouts and
// skin definitions create objects through.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "soui/SObject.h"

namespace SOUI {

struct SObjectInfo {
  LPCWSTR name;  // XML class name
  int type;      // SObjectType
};

struct IObjectFactory {
  virtual ~IObjectFactory() = default;
  // A new object with one reference.
  virtual SObject* NewObject() const = 0;
  virtual LPCWSTR BaseClassName() const = 0;
  virtual SObjectInfo GetObjectInfo() const = 0;
  virtual IObjectFactory* Clone() const = 0;
};

template <class T>
class TplSObjectFactory : public IObjectFactory {
 public:
  SObject* NewObject() const override { return new T(); }
  LPCWSTR BaseClassName() const override { return T::BaseClassName(); }
  SObjectInfo GetObjectInfo() const override { return {T::GetClassName(), T::GetClassType()}; }
  IObjectFactory* Clone() const override { return new TplSObjectFactory<T>(); }
};

// Names are lower-cased at registration and at lookup, so layouts may write
// class names in any case.
class SObjectFactoryMgr {
 public:
  // False (and the registered factory stays) when the name is taken and
  // replace is false. The registry keeps a copy of the factory.
  bool RegisterFactory(const IObjectFactory& factory, bool replace = false);
  bool UnregisterFactory(LPCWSTR name, int type);
  bool HasFactory(LPCWSTR name, int type) const;
  // A new object of that class and type, or null when no factory has the name.
  SObject* CreateObject(LPCWSTR name, int type) const;
  size_t GetCount(int type) const;
  // The base XML class of a registered class, or null.
  LPCWSTR GetBaseClassName(LPCWSTR name, int type) const;

  template <class T>
  bool TplRegisterFactory(bool replace = false) {
    return RegisterFactory(TplSObjectFactory<T>(), replace);
  }

 private:
  std::map<std::pair<int, std::wstring>, std::unique_ptr<IObjectFactory>> factories_;
};

}  // namespace SOUI
