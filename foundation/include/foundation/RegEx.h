// Regular-expression matches handed back as plain strings, over Boost.Regex
// (Perl syntax, default match flags). Library exceptions become last-error
// texts. The wide instance serves command lines (every match), the narrow
// one response headers (the first match).
#pragma once

#include <boost/exception/exception.hpp>
#include <boost/regex.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextConvert.h"
#include "foundation/UniteBase.h"

template <class STRING, class REGEX, class RESULTS>
class CRegEx : public CUniteBase {
 public:
  using Parts = std::vector<STRING>;

  CRegEx() = default;

  // Every match in text order, each as [whole, group 1, ...]; true when at
  // least one was found. Each later search starts where the last match ended
  // but sees the text before it, so anchors, word boundaries and look-behinds
  // match as in one pass over the text. After an empty match the walk moves
  // on, so it ends for every pattern.
  bool fetchAll(std::vector<Parts>& results, STRING pattern, STRING text) {
    if (!prepareArgs(pattern, text)) return false;
    results.clear();
    bool ok = Guarded(L"::fetchAll", [&] {
      REGEX re(pattern);
      auto begin = text.cbegin(), end = text.cend();
      auto from = begin;
      bool lastEmpty = false;
      while (from <= end) {
        // Past the start, the text before the search is still the text's:
        // the search is told where the text begins.
        auto flags = [&] { return from == begin ? boost::match_default : boost::match_prev_avail; };
        RESULTS m;
        bool found = false;
        if (lastEmpty) {
          // An empty match here: first try a non-empty one at the same point.
          found = boost::regex_search(from, end, m, re,
                                     flags() | boost::match_not_null | boost::match_continuous, begin);
          if (!found) {
            if (from == end) break;
            ++from;
          }
        }
        if (!found) found = boost::regex_search(from, end, m, re, flags(), begin);
        if (!found) break;
        results.push_back(PartsOf(m));
        lastEmpty = m[0].first == m[0].second;
        from = m[0].second;
      }
    });
    if (!ok) return false;
    return !results.empty();
  }

  // Fills an empty pattern or text from its default; false when both are empty.
  bool prepareArgs(STRING& pattern, STRING& text) {
    if ((pattern.empty() && m_defaultPattern.empty()) || (text.empty() && m_defaultText.empty())) return false;
    if (pattern.empty()) pattern = m_defaultPattern;
    if (text.empty()) text = m_defaultText;
    return true;
  }

  // The parts of the first match; false without one (parts then empty).
  bool fetch(Parts& parts, STRING pattern, STRING text) {
    if (!prepareArgs(pattern, text)) return false;
    parts.clear();
    bool found = false;
    bool ok = Guarded(L"::fetch", [&] {
      REGEX re(pattern);
      RESULTS m;
      found = boost::regex_search(text, m, re);
      if (found) parts = PartsOf(m);
    });
    return ok && found;
  }

  // Index -1: every part joined by the separator; 0..n-1: that part; else empty.
  STRING fetchGroup(STRING pattern, STRING text, int32_t index, STRING separator) {
    Parts parts;
    if (!fetch(parts, pattern, text)) return STRING();
    if (index == -1) {
      STRING joined;
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += separator;
        joined += parts[i];
      }
      return joined;
    }
    if (index < 0 || static_cast<size_t>(index) >= parts.size()) return STRING();
    return parts[static_cast<size_t>(index)];
  }

 private:
  // Runs a compile-and-search step; the library's exceptions become the
  // last-error text and false.
  template <class BODY>
  bool Guarded(const wchar_t* method, BODY body) {
    try {
      body();
      return true;
    } catch (const boost::regex_error& e) {
      setLastError(L"fetch boost::bad_expression %s", Exception2Unicode(e).c_str());
    } catch (const boost::bad_weak_ptr& e) {
      setLastError(L"fetch boost::bad_weak_ptr %s", Exception2Unicode(e).c_str());
    } catch (const boost::exception&) {
      setLastError(L"boost::exception %s%s", ClassName().c_str(), method);
    }
    return false;
  }

  // The class template instance, as the compiler names it.
  static std::wstring ClassName() {
    std::string pretty = __PRETTY_FUNCTION__;
    size_t start = pretty.find("CRegEx<");
    size_t end = pretty.find("::ClassName");
    if (start == std::string::npos || end == std::string::npos || end < start) return L"CRegEx";
    return Acsi2WideByte(pretty.substr(start, end - start));
  }

  static Parts PartsOf(const RESULTS& m) {
    Parts parts;
    for (size_t i = 0; i < m.size(); ++i) parts.push_back(m[i].matched ? m[i].str() : STRING());
    return parts;
  }

  STRING m_defaultText;
  STRING m_defaultPattern;
};

using CRegExW = CRegEx<std::wstring, boost::wregex, boost::wsmatch>;
using CRegExA = CRegEx<std::string, boost::regex, boost::smatch>;
