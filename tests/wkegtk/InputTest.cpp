// Mouse, keys, focus, cursor and caret through the engine calls, and the
// page's native function with its arguments.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "PageServer.h"
#include "win32/messages.h"

namespace {

// A blue link at (0,0)-(100,50) that calls adClick; adStatus('x') turns the
// page green; a text field at (10,100)-(170,130) reports its value on Enter.
const char kAdPage[] =
    "<!doctype html><html><head><script>"
    "function adStatus(s){document.body.style.background=s==='x'?'rgb(0,255,0)':'#fff';}"
    "</script></head><body style='margin:0;background:#fff'>"
    "<a id='ad' href='#' onclick=\"adClick('one','二','three');return false\" style='display:block;position:absolute;"
    "left:0;top:0;width:100px;height:50px;background:rgb(0,0,255)'></a>"
    "<input id='field' style='position:absolute;left:10px;top:100px;width:160px;height:30px;box-sizing:border-box;"
    "border:1px solid #888;padding:0;margin:0' "
    "onkeydown=\"if(event.key==='Enter')adClick('value',this.value,'')\">"
    "</body></html>";

struct Calls {
  std::vector<std::vector<std::wstring>> seen;
};

jsValue AdClick(jsExecState es, void* param) {
  std::vector<std::wstring> args;
  for (int i = 0; i < 3; ++i) args.emplace_back(wke::jsToStringW(es, wke::jsArg(es, i)));
  static_cast<Calls*>(param)->seen.push_back(args);
  return wke::jsUndefined();
}

void Click(wkeWebView view, int x, int y) {
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, x, y, 0);
  EXPECT_TRUE(wke::wkeFireMouseEvent(view, WM_LBUTTONDOWN, x, y, MK_LBUTTON));
  EXPECT_TRUE(wke::wkeFireMouseEvent(view, WM_LBUTTONUP, x, y, 0));
}

class EngineInput : public EngineTest {
 protected:
  // Bound after the view opened its page, as the bottom bar does.
  wkeWebView OpenAdPage() {
    wkeWebView view = Open(server_.Url("/ad"), 200, 150);
    wke::wkeJsBindFunction("adClick", AdClick, &calls_, 1);
    EXPECT_TRUE(PumpUntil([&] { return Pixel(view, 50, 25) == kBlue; }));
    return view;
  }
  PageServer server_{Pages{{"/ad", kAdPage}}};
  Calls calls_;
};

TEST_F(EngineInput, ClickOnTheLinkCallsTheNativeFunctionAndRunScriptChangesThePage) {
  wkeWebView view = OpenAdPage();
  ASSERT_NE(view, nullptr);
  // Bound again: only the newest function is called.
  Calls stale;
  wke::wkeJsBindFunction("adClick", AdClick, &stale, 1);
  wke::wkeJsBindFunction("adClick", AdClick, &calls_, 1);
  Click(view, 50, 25);
  ASSERT_TRUE(PumpUntil([&] { return !calls_.seen.empty(); }));
  EXPECT_EQ(calls_.seen[0], (std::vector<std::wstring>{L"one", L"二", L"three"}));
  EXPECT_TRUE(stale.seen.empty());

  EXPECT_EQ(Pixel(view, 150, 140), kWhite);
  wke::wkeRunJSW(view, L"adStatus('x')");
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 140) == kGreen; }));
  EXPECT_EQ(Pixel(view, 50, 25), kBlue);  // the link stays
  EXPECT_EQ(calls_.seen.size(), 1u);
}

TEST_F(EngineInput, CursorFollowsWhatIsUnderTheMouse) {
  wkeWebView view = OpenAdPage();
  ASSERT_NE(view, nullptr);
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 50, 25, 0);
  ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == 2; }));  // the hand
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 80, 115, 0);
  ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == 3; }));  // the text beam
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 190, 70, 0);
  ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == 0; }));  // the arrow
}

TEST_F(EngineInput, TypedKeysReachTheFocusedFieldAndTheCaretLiesOverIt) {
  wkeWebView view = OpenAdPage();
  ASSERT_NE(view, nullptr);
  wke::wkeSetFocus(view);
  Click(view, 80, 115);
  ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCaret(view).h > 0; }));
  wkeRect caret = wke::wkeGetCaret(view);
  EXPECT_EQ(caret.x, 10);
  EXPECT_EQ(caret.y, 100);
  EXPECT_EQ(caret.w, 160);
  EXPECT_EQ(caret.h, 30);

  for (wchar_t c : std::wstring(L"ab字")) EXPECT_TRUE(wke::wkeFireKeyPressEvent(view, c, 0, false));
  EXPECT_TRUE(wke::wkeFireKeyDownEvent(view, VK_BACK, 0, false));
  EXPECT_TRUE(wke::wkeFireKeyUpEvent(view, VK_BACK, 0, false));
  EXPECT_FALSE(wke::wkeFireKeyPressEvent(view, 0x08, 0, false));  // came as its key already
  EXPECT_TRUE(wke::wkeFireKeyPressEvent(view, L'c', 0, false));
  EXPECT_TRUE(wke::wkeFireKeyDownEvent(view, VK_RETURN, 0, false));
  ASSERT_TRUE(PumpUntil([&] { return !calls_.seen.empty(); }));
  EXPECT_EQ(calls_.seen[0][0], L"value");
  EXPECT_EQ(calls_.seen[0][1], L"abc");
}

}  // namespace
