// The page's native function as the tests bind it, and a person's click
// through the engine's mouse calls.
#pragma once

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "win32/messages.h"

struct Calls {
  std::vector<std::vector<std::wstring>> seen;
};

// Reads the three arguments adClick takes.
inline jsValue RecordAdClick(jsExecState es, void* param) {
  std::vector<std::wstring> args;
  for (int i = 0; i < 3; ++i) args.emplace_back(wke::jsToStringW(es, wke::jsArg(es, i)));
  static_cast<Calls*>(param)->seen.push_back(args);
  return wke::jsUndefined();
}

inline void BindAdClick(Calls* calls) { wke::wkeJsBindFunction("adClick", RecordAdClick, calls, 3); }

// Press and release of one button at (x, y), after the mouse came there.
inline void Press(wkeWebView view, int x, int y, unsigned down = WM_LBUTTONDOWN, unsigned up = WM_LBUTTONUP,
                  unsigned flags = MK_LBUTTON) {
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, x, y, 0);
  wke::wkeFireMouseEvent(view, down, x, y, flags);
  wke::wkeFireMouseEvent(view, up, x, y, 0);
}
