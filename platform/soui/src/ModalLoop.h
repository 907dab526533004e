// The nested message loop of modal dialogs and menus.
#pragma once

#include "win32/modal_loop.h"

namespace SOUI {

// Serves the thread's messages until done() holds (see Win32RunModalLoop).
template <class Done>
void RunModalLoop(Done done) {
  Win32RunModalLoop(done);
}

}  // namespace SOUI
