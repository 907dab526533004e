// The nested message loop of modal dialogs and menus.
#pragma once

#include "win32/messages.h"

namespace SOUI {

// Serves the thread's messages until done() holds. A quit met on the way ends
// the loop and is posted again, so that the loop outside ends too.
template <class Done>
void RunModalLoop(Done done) {
  MSG msg;
  while (!done()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace SOUI
