// Message maps of toolkit windows:
//   SOUI_MSG_MAP_BEGIN()
//     MSG_WM_PAINT_EX(OnPaint)          void OnPaint(IRenderTarget*)
//     MESSAGE_HANDLER_EX(WM_TIMER, OnT) LRESULT OnT(UINT, WPARAM, LPARAM)
//     MESSAGE_RANGE_HANDLER_EX(WM_USER, 0xFFFFFFFF, OnUser)
//   SOUI_MSG_MAP_END(BaseClass)
// A handler may call SetMsgHandled(FALSE) to pass the message on.
#pragma once

#include "win32/types.h"

#define SOUI_MSG_MAP_BEGIN()                                                                \
 public:                                                                                    \
  BOOL ProcessSwndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override { \
    (void)wParam;                                                                           \
    (void)lParam;

#define SOUI_MSG_MAP_END(baseClass)                                  \
  return baseClass::ProcessSwndMessage(uMsg, wParam, lParam, lResult); \
  }

// Ends a map without a base to fall back to.
#define SOUI_MSG_MAP_BREAK() \
  return FALSE;              \
  }

#define MESSAGE_HANDLER_EX(msg, func)            \
  if (uMsg == (UINT)(msg)) {                     \
    SetMsgHandled(TRUE);                         \
    lResult = func(uMsg, wParam, lParam);        \
    if (IsMsgHandled()) return TRUE;             \
  }

#define MESSAGE_RANGE_HANDLER_EX(msgFirst, msgLast, func)         \
  if (uMsg >= (UINT)(msgFirst) && uMsg <= (UINT)(msgLast)) {      \
    SetMsgHandled(TRUE);                                          \
    lResult = func(uMsg, wParam, lParam);                         \
    if (IsMsgHandled()) return TRUE;                              \
  }

#define MSG_WM_PAINT_EX(func)                              \
  if (uMsg == WM_PAINT) {                                  \
    SetMsgHandled(TRUE);                                   \
    func(reinterpret_cast<::SOUI::IRenderTarget*>(wParam)); \
    lResult = 0;                                           \
    if (IsMsgHandled()) return TRUE;                       \
  }

// Chains to the base's map, in window maps and in host maps alike.
#define CHAIN_MSG_MAP(baseClass) \
  if (::SOUI::ChainMessageMap<baseClass>(this, uMsg, wParam, lParam, lResult)) return TRUE;

namespace SOUI {
template <class Base, class Self>
BOOL ChainMessageMap(Self* self, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
  if constexpr (requires { self->Base::ProcessWindowMessage(self->m_hWnd, uMsg, wParam, lParam, lResult, 0); })
    return self->Base::ProcessWindowMessage(self->m_hWnd, uMsg, wParam, lParam, lResult, 0);
  else
    return self->Base::ProcessSwndMessage(uMsg, wParam, lParam, lResult);
}
}  // namespace SOUI
