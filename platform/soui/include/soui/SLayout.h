// Layout attributes of a window and of the children it holds.
//
// "pos" (anchor layout): two or four items x1,y1[,x2,y2]; each item is
//   N   N pixels from the parent's near side (left or top)
//   -N  N pixels from the parent's far side ("-0" is the far edge)
//   [N  N pixels after the previous visible sibling's far edge
//   ]N  N pixels after the previous visible sibling's near edge
//   |N  N pixels from the parent's centre
//   N%  N percent of the parent's extent from its near side
// "size" w,h ("width", "height"): pixels, -1 wrap the content, -2 fill the parent.
// "offset" fx,fy moves the window by fx of its width and fy of its height.
// "layout" vbox/hbox stacks the children; each child may give "weight",
// "layout_gravity" and "extend" (extend_left, extend_top ...); the box gives
// "interval" and "gravity". "padding" insets the area children are laid out in.
#pragma once

#include "win32/types.h"

namespace SOUI {

enum { SIZE_WRAP_CONTENT = -1, SIZE_MATCH_PARENT = -2 };
enum LayoutType { Layout_Anchor = 0, Layout_VBox, Layout_HBox };
enum Gravity { Gravity_Unset = -1, Gravity_Start = 0, Gravity_Center, Gravity_End };

struct SPosItem {
  enum Ref { Near, Far, PrevFar, PrevNear, Center, Percent } ref = Near;
  float value = 0;
};

struct SLayoutParam {
  SPosItem pos[4];
  int posCount = 0;  // 0, 2 or 4
  float offsetX = 0, offsetY = 0;
  int width = SIZE_WRAP_CONTENT;
  int height = SIZE_WRAP_CONTENT;
  float weight = 0;
  int gravity = Gravity_Unset;  // this window's place across a box
  RECT extend{0, 0, 0, 0};

  // Parses "pos"; false when the text does not hold 2 or 4 items.
  bool ParsePos(LPCWSTR value);
  // Parses a size item: a number, or "wrap"/"full" words, or -1/-2.
  static int ParseSizeItem(LPCWSTR text);
};

struct SLayoutOwner {
  LayoutType type = Layout_Anchor;
  int interval = 0;
  int gravity = Gravity_Start;  // default place of children across a box
};

int ParseGravity(LPCWSTR value);

}  // namespace SOUI
