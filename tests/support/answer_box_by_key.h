// A program box answered by key, as a person answers it, on the headless
// driver: for tests whose call shows a box and waits for its end.
#pragma once

#include <functional>

#include "app/ModalDlgStack.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/windowing.h"

// Runs `call`; once the top dialog of the modal-dialog stack shows, one key
// (its virtual-key code and its character) goes to it.
inline void RunAnsweringTheBoxByKey(UINT vk, wchar_t ch, const std::function<void()>& call) {
  static UINT key;
  static wchar_t character;
  static bool pressed;
  key = vk;
  character = ch;
  pressed = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND box = CModalDlgStack::Instance()->GetTopWindow();
    if (pressed || !box || !::IsWindowVisible(box)) return;
    pressed = true;
    HeadlessInjectKey(box, key, character);
  });
  call();
  ::KillTimer(nullptr, timer);
}
