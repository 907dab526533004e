// Mouse, keys, focus, cursor and caret through the engine calls, and the
// page's native function with its arguments.
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "PageCalls.h"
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

// Over a link or a field the page takes the press and its release.
void Click(wkeWebView view, int x, int y) {
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, x, y, 0);
  ASSERT_TRUE(EngineTest::PumpUntil([&] { return wke::wkeGetCursorInfoType(view) != 0; }));
  EXPECT_TRUE(wke::wkeFireMouseEvent(view, WM_LBUTTONDOWN, x, y, MK_LBUTTON));
  EXPECT_TRUE(wke::wkeFireMouseEvent(view, WM_LBUTTONUP, x, y, 0));
}

class EngineInput : public EngineTest {
 protected:
  // Bound after the view opened its page, as the bottom bar does.
  wkeWebView OpenAdPage() {
    wkeWebView view = Open(server_.Url("/ad"), 200, 150);
    BindAdClick(&calls_);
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
  BindAdClick(&stale);
  BindAdClick(&calls_);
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

// Each click passes on what the page gives, cut to adClick's three arguments
// of bounded length, missing ones empty; the page's own tries at the channel
// (a huge message) reach nothing. One press allows one call. A NUL in an
// argument arrives as U+FFFD, the rest of the text kept.
const char kArgsPage[] =
    "<!doctype html><html><body style='margin:0;background:#fff'>"
    "<a id='a' href='#' style='display:block;width:100px;height:50px;background:rgb(0,0,255)' onclick=\""
    "var s=[];s.length=3e6;"
    "try{document.dispatchEvent(new CustomEvent('lumivexcall',{detail:JSON.stringify({name:'adClick',args:s})}));}"
    "catch(e){}"
    "adClick('x'.repeat(1000000),undefined);adClick('second');return false\">"
    "</a><a id='b' href='#' style='display:block;width:100px;height:50px;background:rgb(0,0,255)' "
    "onclick=\"adClick(1,2,3,4,5,6,7,8,9,10);return false\"></a><a id='c' href='#' "
    "style='display:block;width:100px;height:50px;background:rgb(0,0,255)' "
    "onclick=\"adClick('\\u0000nul\\u0000','a\\u0000b');return false\"></a></body></html>";

TEST_F(EngineInput, ArgumentsAreCutToWhatTheFunctionTakesAndOnePressAllowsOneCall) {
  PageServer server(Pages{{"/args", kArgsPage}});
  wkeWebView view = Open(server.Url("/args"), 200, 150);
  BindAdClick(&calls_);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 50, 75) == kBlue; }));
  Click(view, 50, 25);
  ASSERT_TRUE(PumpUntil([&] { return calls_.seen.size() >= 1; }));
  Click(view, 50, 75);
  ASSERT_TRUE(PumpUntil([&] { return calls_.seen.size() >= 2; }));
  EXPECT_EQ(calls_.seen[0], (std::vector<std::wstring>{std::wstring(4096, L'x'), L"", L""}));
  EXPECT_EQ(calls_.seen[1], (std::vector<std::wstring>{L"1", L"2", L"3"}));
  Click(view, 50, 125);
  ASSERT_TRUE(PumpUntil([&] { return calls_.seen.size() >= 3; }));
  EXPECT_EQ(calls_.seen[2], (std::vector<std::wstring>{L"\uFFFDnul\uFFFD", L"a\uFFFDb", L""}));
  // A last round trip: the first click's second call never came.
  wke::wkeRunJSW(view, L"document.body.style.background='rgb(0,255,0)'");
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 140) == kGreen; }));
  EXPECT_EQ(calls_.seen.size(), 3u);
}

// The page takes a press over a link (and its release), not one over nothing;
// a wheel turn when the page can scroll that way.
TEST_F(EngineInput, MouseAndWheelAreConsumedOnlyWhereThePageActs) {
  PageServer server(Pages{{"/tall",
                           "<body style='margin:0;height:5000px;background:#fff'>"
                           "<a href='#' style='display:block;width:100px;height:50px;background:rgb(0,0,255)'></a>"
                           "<div id='dot' style='position:fixed;right:0;top:0;width:10px;height:10px'></div>"
                           "<script>onscroll=function(){document.body.style.background='rgb(0,255,0)'};"
                           "onload=function(){document.getElementById('dot').style.background='rgb(0,0,255)'}"
                           "</script>"}});
  wkeWebView view = Open(server.Url("/tall"), 200, 150);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 50, 25) == kBlue && Pixel(view, 195, 5) == kBlue; }));
  Click(view, 50, 25);
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 150, 100, 0);
  ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == 0; }));
  EXPECT_FALSE(wke::wkeFireMouseEvent(view, WM_LBUTTONDOWN, 150, 100, MK_LBUTTON));
  EXPECT_FALSE(wke::wkeFireMouseEvent(view, WM_LBUTTONUP, 150, 100, 0));

  EXPECT_FALSE(wke::wkeFireMouseWheelEvent(view, 150, 100, 120, 0));  // at the top already
  EXPECT_TRUE(wke::wkeFireMouseWheelEvent(view, 150, 100, -120, 0));
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 140) == kGreen; }));
}

// Whether the page takes a mouse event is about that event's own point, never
// about where the mouse was before: WebKit tells of a new hover target only
// after the page has seen the move. A link at (0,0)-(100,50), a text field at
// (10,100)-(170,130), a frame of another origin at (200,100)-(300,200) whose
// field fills it, a frame the page wrote itself at (220,0)-(300,60), a field
// filling it too; the rest is plain.
struct Spot {
  const char* name;
  int x, y;
  int cursor;  // the kind wkeGetCursorInfoType gives there
};
constexpr Spot kLinkSpot{"link", 50, 25, 2}, kFieldSpot{"field", 80, 115, 3}, kPlainSpot{"plain", 150, 25, 0},
    kOtherPlainSpot{"other plain", 190, 70, 0}, kFrameFieldSpot{"field in a frame", 250, 150, 3},
    kWrittenFieldSpot{"field in a written frame", 260, 30, 3};

const char kHoverPage[] =
    "<!doctype html><html><body style='margin:0;background:#fff'>"
    "<a href='#top' style='display:block;position:absolute;left:0;top:0;width:100px;height:50px;"
    "background:rgb(0,0,255)'></a>"
    "<input style='position:absolute;left:10px;top:100px;width:160px;height:30px;box-sizing:border-box;"
    "border:1px solid #888;padding:0;margin:0'>"
    "<iframe src='{other}/field' style='position:absolute;left:200px;top:100px;width:100px;height:100px;"
    "border:0'></iframe><iframe id='written' style='position:absolute;left:220px;top:0;width:80px;height:60px;"
    "border:0'></iframe><script>var d=document.getElementById('written').contentDocument;d.open();"
    "d.write(\"<body style='margin:0'><input style='width:80px;height:60px;margin:0;border:0;"
    "background:rgb(0,255,0)'>\");d.close();</script>{hostile}</body></html>";
const char kFramePage[] =
    "<!doctype html><html><body style='margin:0'><input style='display:block;width:100px;height:100px;"
    "margin:0;border:0;background:rgb(0,255,0)'></body></html>";
// The page's own capture listeners on the window stop and cancel every mouse
// event, and it replaces what its scripts read of the elements.
const char kHostileScript[] =
    "<script>['mousemove','mousedown','mouseup','pointermove','pointerdown'].forEach(function(t){"
    "addEventListener(t,function(e){e.stopImmediatePropagation();e.preventDefault();},true);});"
    "Object.defineProperty(HTMLInputElement.prototype,'type',{get:function(){return 'button';}});"
    "Element.prototype.closest=function(){return null;};Element.prototype.hasAttribute=function(){return false;};"
    "</script>";

// Text as a script's string literal, safe inside a script element.
std::string ScriptText(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    if (ch == '<') {
      out += "\\x3c";
      continue;
    }
    if (ch == '\\' || ch == '\'') out += '\\';
    out += ch;
  }
  return out + "'";
}

struct HoverCase {
  const char* page;  // "plain", "hostile" or "rewritten"
  Spot from, to;
};

void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.page << ": " << c.from.name << " to " << c.to.name; }

class EngineHover : public EngineTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(EngineHover, TheAnswerIsAboutTheEventsOwnPoint) {
  const HoverCase& c = GetParam();
  PageServer other(Pages{{"/field", kFramePage}});
  std::string page = kHoverPage;
  page.replace(page.find("{other}"), 7, other.Origin());
  const std::string kind = c.page;
  page.replace(page.find("{hostile}"), 9, kind == "hostile" ? kHostileScript : "");
  // The page opens its document again and writes the same content into it.
  if (kind == "rewritten")
    page = "<!doctype html><html><body><script>var s=" + ScriptText(page) + ";onload=function(){setTimeout(function(){"
           "document.open();document.write(s);document.close();},0);};</script></body></html>";
  PageServer server(Pages{{"/hover", page}});
  wkeWebView view = Open(server.Url("/hover"), 300, 200);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    return Pixel(view, 50, 25) == kBlue && Pixel(view, 250, 150) == kGreen && Pixel(view, 260, 30) == kGreen;
  }));
  // The mouse rests at `from` and the engine has heard what lies there (a
  // plain `from` is reached from the field, so the arrow is news too).
  if (c.from.cursor == 0) {
    wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, kFieldSpot.x, kFieldSpot.y, 0);
    ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == kFieldSpot.cursor; }));
  }
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, c.from.x, c.from.y, 0);
  ASSERT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == c.from.cursor; }));

  const bool takes = c.to.cursor != 0;
  EXPECT_EQ(wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, c.to.x, c.to.y, 0), takes) << "the move";
  EXPECT_EQ(wke::wkeFireMouseEvent(view, WM_LBUTTONDOWN, c.to.x, c.to.y, MK_LBUTTON), takes) << "the press";
  EXPECT_EQ(wke::wkeFireMouseEvent(view, WM_LBUTTONUP, c.to.x, c.to.y, 0), takes) << "the release";
  // Still at the same point: the same answer.
  EXPECT_EQ(wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, c.to.x, c.to.y, 0), takes) << "a move in place";
  // The cursor follows as before.
  EXPECT_TRUE(PumpUntil([&] { return wke::wkeGetCursorInfoType(view) == c.to.cursor; }));
}

const HoverCase kHoverCases[] = {
    {"plain", kFieldSpot, kPlainSpot},
    {"plain", kLinkSpot, kPlainSpot},
    {"plain", kPlainSpot, kFieldSpot},
    {"plain", kPlainSpot, kLinkSpot},
    {"plain", kFieldSpot, kLinkSpot},
    {"plain", kLinkSpot, kFieldSpot},
    {"plain", kPlainSpot, kOtherPlainSpot},
    {"plain", kFieldSpot, kFieldSpot},
    {"plain", kFrameFieldSpot, kPlainSpot},
    {"plain", kPlainSpot, kFrameFieldSpot},
    {"plain", kWrittenFieldSpot, kPlainSpot},
    {"plain", kPlainSpot, kWrittenFieldSpot},
    {"hostile", kFieldSpot, kPlainSpot},
    {"hostile", kPlainSpot, kFieldSpot},
    {"hostile", kPlainSpot, kLinkSpot},
    {"hostile", kPlainSpot, kFrameFieldSpot},
    {"rewritten", kFieldSpot, kPlainSpot},
    {"rewritten", kPlainSpot, kLinkSpot},
};

INSTANTIATE_TEST_SUITE_P(Rows, EngineHover, ::testing::ValuesIn(kHoverCases),
                         [](const ::testing::TestParamInfo<HoverCase>& info) {
                           std::string name = std::string(info.param.page) + "_" + info.param.from.name + "_to_" +
                                              info.param.to.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A red bar as wide as the page has scrolled.
const char kScrollPage[] =
    "<body style='margin:0;height:5000px;background:#fff'>"
    "<div id='bar' style='position:fixed;left:0;top:0;height:10px;width:0;background:rgb(255,0,0)'></div>"
    "<div id='dot' style='position:fixed;right:0;bottom:0;width:10px;height:10px'></div>"
    "<script>onscroll=function(){document.getElementById('bar').style.width=scrollY+'px'};"
    "onload=function(){document.getElementById('dot').style.background='rgb(0,0,255)'}</script>";

int BarWidth(wkeWebView view) {
  int x = 0;
  while (x < 400 && EngineTest::Pixel(view, x, 5) == kRed) ++x;
  return x;
}

TEST_F(EngineInput, TheWheelScrollsAsFarAsItsDeltaSays) {
  PageServer server(Pages{{"/scroll", kScrollPage}});
  wkeWebView one = Open(server.Url("/scroll"), 400, 100);
  wkeWebView two = Open(server.Url("/scroll"), 400, 100);
  // Loaded, and the engine heard how far they scroll (told before the page's own onload).
  ASSERT_TRUE(PumpUntil([&] { return Pixel(one, 395, 95) == kBlue && Pixel(two, 395, 95) == kBlue; }));
  EXPECT_TRUE(wke::wkeFireMouseWheelEvent(one, 200, 50, -120, 0));
  EXPECT_TRUE(wke::wkeFireMouseWheelEvent(two, 200, 50, -240, 0));
  ASSERT_TRUE(PumpUntil([&] { return BarWidth(one) > 0 && BarWidth(two) == 2 * BarWidth(one); }))
      << BarWidth(one) << " " << BarWidth(two);
}

}  // namespace
