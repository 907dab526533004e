// Events that windows fire: the arguments and the toolkit's event ids.
#pragma once

#include "win32/types.h"

namespace SOUI {

class SObject;

enum SEventId {
  EVT_MOUSE_HOVER = 9000,
  EVT_MOUSE_LEAVE = 9001,
  EVT_CMD = 10000,
  EVT_LV_SELCHANGED = 15101,
  EVT_CB_SELCHANGE = 19000,
};

struct EventArgs {
  explicit EventArgs(SObject* sender);
  virtual ~EventArgs() = default;
  virtual int GetID() const = 0;

  SObject* sender;      // the window that fired
  int idFrom;           // its id
  LPCWSTR nameFrom;     // its name (valid while the event runs)
  ULONG_PTR userData;   // its user data
  BOOL bubbleUp = TRUE; // unhandled events go on to the host
  UINT handled = 0;     // how many handlers took it
};

template <int Id>
struct TplEventArgs : EventArgs {
  enum { EventID = Id };
  using EventArgs::EventArgs;
  int GetID() const override { return Id; }
};

struct EventCmd : TplEventArgs<EVT_CMD> {
  using TplEventArgs::TplEventArgs;
};
struct EventSwndMouseHover : TplEventArgs<EVT_MOUSE_HOVER> {
  using TplEventArgs::TplEventArgs;
};
struct EventSwndMouseLeave : TplEventArgs<EVT_MOUSE_LEAVE> {
  using TplEventArgs::TplEventArgs;
};
struct EventLVSelChanged : TplEventArgs<EVT_LV_SELCHANGED> {
  using TplEventArgs::TplEventArgs;
  int iOldSel = -1;
  int iNewSel = -1;
};
struct EventCBSelChange : TplEventArgs<EVT_CB_SELCHANGE> {
  using TplEventArgs::TplEventArgs;
  int nCurSel = -1;
};

}  // namespace SOUI
