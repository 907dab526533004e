/*
 * Emulates input-method contexts by using the window handle itself as the context, and keeps the
 * candidate and composition forms last set for each context. ImmGetContext allocates nothing, and
 * ImmReleaseContext only checks that the window and context match. Setters create a context's
 * entry on first use, and getters fail until the matching setter has stored a form. One mutex
 * guards the map.
 */
#include "win32/imm.h"

#include <map>
#include <mutex>

namespace {

// A window's context is its handle; its forms live until the process ends
// (a handful of windows ever compose).
struct Forms {
  std::map<DWORD, CANDIDATEFORM> candidates;
  bool hasComposition = false;
  COMPOSITIONFORM composition{};
};

std::mutex g_immLock;

std::map<HIMC, Forms>& AllForms() {
  static std::map<HIMC, Forms> forms;
  return forms;
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) { return reinterpret_cast<HIMC>(hwnd); }

BOOL ImmReleaseContext(HWND hwnd, HIMC context) { return hwnd && context == reinterpret_cast<HIMC>(hwnd); }

BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form) {
  // Only candidate indices 0 to 3 are stored; any other index fails without touching the map.
  if (!context || !form || form->dwIndex >= 4) return FALSE;
  std::lock_guard<std::mutex> lock(g_immLock);
  AllForms()[context].candidates[form->dwIndex] = *form;
  return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  if (!context || !form) return FALSE;
  std::lock_guard<std::mutex> lock(g_immLock);
  Forms& forms = AllForms()[context];
  forms.hasComposition = true;
  forms.composition = *form;
  return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form) {
  if (!context || !form) return FALSE;
  std::lock_guard<std::mutex> lock(g_immLock);
  auto it = AllForms().find(context);
  if (it == AllForms().end()) return FALSE;
  auto c = it->second.candidates.find(index);
  if (c == it->second.candidates.end()) return FALSE;
  *form = c->second;
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
  if (!context || !form) return FALSE;
  std::lock_guard<std::mutex> lock(g_immLock);
  auto it = AllForms().find(context);
  // A context that has only candidate forms keeps hasComposition false, so the call fails for it.
  if (it == AllForms().end() || !it->second.hasComposition) return FALSE;
  *form = it->second.composition;
  return TRUE;
}
