// Message maps of host windows and event maps matching by sender name.
//
//   BEGIN_MSG_MAP_EX(CMainDlg)
//     MESSAGE_HANDLER_EX(WM_USER + 5, OnUser)   LRESULT OnUser(UINT, WPARAM, LPARAM)
//     CHAIN_MSG_MAP(SHostWnd)
//   END_MSG_MAP()
//
//   EVENT_MAP_BEGIN()
//     EVENT_NAME_COMMAND(L"btn_close", OnClose)  void OnClose()
//     EVENT_ID_COMMAND(2003, OnDrop)
//     EVENT_NAME_HANDLER(L"lv_list", EVT_LV_SELCHANGED, OnSel)  void OnSel(EventArgs*)
//   EVENT_MAP_END2(SHostDialog)
#pragma once

#include <cwchar>

#include "soui/SMsgMap.h"

// Opens the ProcessWindowMessage override. The entries written between this and END_MSG_MAP form
// its body and run in order, so the first entry that returns decides the result. The casts silence
// unused-parameter warnings for maps that ignore those arguments.
#define BEGIN_MSG_MAP_EX(theClass)                                                                  \
 public:                                                                                            \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,    \
                            DWORD dwMsgMapID = 0) override {                                        \
    (void)hWnd;                                                                                     \
    (void)wParam;                                                                                   \
    (void)lParam;                                                                                   \
    (void)dwMsgMapID;

// A message that no entry returned for reports FALSE, meaning not handled.
#define END_MSG_MAP() \
  return FALSE;       \
  }

// Opens the _HandleEvent override. The event id is read once into uCode for every entry to
// compare. The cast silences the warning for a map with no entries.
#define EVENT_MAP_BEGIN()                                     \
 protected:                                                   \
  BOOL _HandleEvent(::SOUI::EventArgs* pEvt) override {       \
    const int uCode = pEvt->GetID();                          \
    (void)uCode;

// Matches command events by sender name with an exact, case-sensitive comparison, so a sender
// without a name never matches. On a hit it increments handled, calls the handler without
// arguments and returns TRUE, which skips later entries and the base map.
#define EVENT_NAME_COMMAND(name, func)                                                          \
  if (uCode == ::SOUI::EVT_CMD && pEvt->nameFrom && std::wcscmp(pEvt->nameFrom, name) == 0) {  \
    pEvt->handled++;                                                                           \
    func();                                                                                    \
    return TRUE;                                                                               \
  }

// Like the name match, but compares the sender's id, so senders without a name can match too.
#define EVENT_ID_COMMAND(id, func)                       \
  if (uCode == ::SOUI::EVT_CMD && pEvt->idFrom == (id)) { \
    pEvt->handled++;                                     \
    func();                                              \
    return TRUE;                                         \
  }

// Matches any event id by sender name. The handler receives the event arguments so it can cast
// them to the derived type.
#define EVENT_NAME_HANDLER(name, evtId, func)                                               \
  if (uCode == (evtId) && pEvt->nameFrom && std::wcscmp(pEvt->nameFrom, name) == 0) {      \
    pEvt->handled++;                                                                       \
    func(pEvt);                                                                            \
    return TRUE;                                                                           \
  }

// Matches any event id by sender id and passes the event arguments to the handler.
#define EVENT_ID_HANDLER(id, evtId, func)              \
  if (uCode == (evtId) && pEvt->idFrom == (id)) {      \
    pEvt->handled++;                                   \
    func(pEvt);                                        \
    return TRUE;                                       \
  }

// Ends the map; what it leaves goes to baseClass's event map.
#define EVENT_MAP_END2(baseClass)      \
  return baseClass::_HandleEvent(pEvt); \
  }

// Closes the map without consulting a base class: unmatched events report FALSE.
#define EVENT_MAP_BREAK() \
  return FALSE;           \
  }
