// The nested message loop of modal dialogs, menus and native dialogs.
#pragma once

#include "win32/messages.h"

// Serves the thread's messages until done() holds, and ends as soon as it
// does: done() is looked at after every message and after every look that
// only served sends, so a loop nested in a handler (which may take any wake-up
// meant for this one) or a served send that ends it cannot leave it waiting.
// A quit met on the way ends the loop and is posted again, so that the loop
// outside ends too.
template <class Done>
void Win32RunModalLoop(Done done) {
  MSG msg;
  while (!done()) {
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
