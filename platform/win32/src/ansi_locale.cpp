/*
 * Decides what "ANSI" text means for this process. AnsiCodeSet reports the locale's code set and
 * reads an empty or ASCII one as UTF-8. FormattingLocale builds a per-thread locale with "C"
 * number rules and the process's character type, and rebuilds it only when the LC_CTYPE name
 * changes.
 */
#include "ansi_locale.h"

#include <langinfo.h>

#include <cstring>

namespace win32_detail {

namespace {

bool IsAsciiCodeSet(const char* cs) {
  return cs == nullptr || *cs == '\0' || std::strcmp(cs, "ANSI_X3.4-1968") == 0 ||
         std::strcmp(cs, "ASCII") == 0 || std::strcmp(cs, "US-ASCII") == 0;
}

struct CachedLocale {
  std::string ctypeName;
  locale_t loc = static_cast<locale_t>(0);
  ~CachedLocale() {
    if (loc) freelocale(loc);
  }
};

}  // namespace

std::string AnsiCodeSet() {
  const char* cs = nl_langinfo(CODESET);
  if (IsAsciiCodeSet(cs)) return "UTF-8";
  return cs;
}

locale_t FormattingLocale() {
  thread_local CachedLocale cache;
  const char* current = setlocale(LC_CTYPE, nullptr);
  // Under the plain C locale the code set is ANSI_X3.4-1968, so ctype becomes "C.UTF-8", matching
  // what AnsiCodeSet reports.
  std::string ctype = (current && IsAsciiCodeSet(nl_langinfo(CODESET))) ? "C.UTF-8"
                      : current                                          ? current
                                                                         : "C.UTF-8";
  if (cache.loc && cache.ctypeName == ctype) return cache.loc;

  locale_t base = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (!base) return LC_GLOBAL_LOCALE;
  locale_t withCtype = newlocale(LC_CTYPE_MASK, ctype.c_str(), base);
  if (!withCtype) withCtype = base;  // unknown name: ASCII-only text still works
  if (cache.loc) freelocale(cache.loc);
  cache.loc = withCtype;
  cache.ctypeName = ctype;
  return cache.loc;
}

}  // namespace win32_detail
