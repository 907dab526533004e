// The application's resource providers; the newest provider is asked first.
#pragma once

#include <vector>

#include <pugixml.hpp>

#include "soui/IResProvider.h"

namespace SOUI {

class SResProviderMgr {
 public:
  ~SResProviderMgr();
  void AddResProvider(IResProvider* provider);
  void RemoveResProvider(IResProvider* provider);
  void RemoveAll();
  BOOL HasResource(LPCWSTR type, LPCWSTR name) const;
  size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) const;
  BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) const;
  // The whole resource; empty when missing.
  std::vector<unsigned char> GetRawBytes(LPCWSTR type, LPCWSTR name) const;
  // Parses resource (name, type) as XML (UTF-8, or UTF-16 with a byte-order mark).
  BOOL LoadXmlDocument(pugi::xml_document& doc, LPCWSTR name, LPCWSTR type) const;

 private:
  IResProvider* Find(LPCWSTR type, LPCWSTR name) const;
  std::vector<IResProvider*> providers_;
};

}  // namespace SOUI
