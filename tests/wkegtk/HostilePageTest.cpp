// The banner shows untrusted web content. Each hostile page tries to do more
// than show an advertisement; after its try it turns green, and by then
// nothing may have reached the native function, opened a window, saved a
// file or loaded a local page.
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/refused_port.h"
#include "EngineFixture.h"
#include "PageCalls.h"
#include "PageServer.h"

namespace {

constexpr char kTurnGreen[] = "document.body.style.background='rgb(0,255,0)'";

std::string Body(const std::string& script, const std::string& content = "") {
  return "<!doctype html><html><body style='margin:0;background:rgb(0,0,255)'>" + content + "<script>" + script +
         "</script></body></html>";
}

// A whole-page element with a click handler (all but invisible: the page's colour shows).
std::string Clickable(const std::string& tag, const std::string& attrs, const std::string& onclick) {
  return "<" + tag + " " + attrs + " onclick=\"" + onclick +
         "\" style='display:block;position:fixed;left:0;top:0;width:100%;height:100%;margin:0;border:0;"
         "opacity:0.01'>" + (tag == "input" ? "" : "</" + tag + ">");
}

// Windows GTK shows beside the views' own off-screen windows: menus, dialogs.
int ShownWindows() {
  int shown = 0;
  GList* all = gtk_window_list_toplevels();
  for (GList* w = all; w; w = w->next)
    if (!GTK_IS_OFFSCREEN_WINDOW(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) ++shown;
  g_list_free(all);
  return shown;
}

bool AnyFileNamed(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename().string().find(name) != std::string::npos) return true;
  return false;
}

enum class Input { None, LeftClick, RightClick, Drag };

struct HostileCase {
  const char* name;
  Input input;
  // The page on the configured origin, blue once ready to try (white while a
  // frame or the next page loads); "{other}" stands for a second origin.
  std::string page;
  // Pages of the second origin.
  Pages other;
  // Paths of the configured origin beside "/ad".
  Pages own = {};
  // Native calls the input allows: one for the one press, if any.
  size_t allowedCalls = 0;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostilePage : public EngineTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePage, ReachesNothingBeyondItsOwnView) {
  const HostileCase& c = GetParam();
  PageServer other(c.other);
  std::string page = c.page;
  for (size_t at; (at = page.find("{other}")) != std::string::npos;) page.replace(at, 7, other.Origin());
  Pages own = c.own;
  own.insert({{"/ad", page}, {"/saved.bin", "payload"}});
  PageServer server(own);
  Calls calls;
  BindAdClick(&calls);
  const int windowsBefore = ShownWindows();
  wkeWebView view = Open(server.Url("/ad"), 200, 100);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 80) == kBlue || Pixel(view, 150, 80) == kGreen; }))
      << "completed " << LoadCompleted(view) << " failed " << LoadFailed(view) << " pixel " << std::hex
      << Pixel(view, 150, 80);
  switch (c.input) {
    case Input::None: break;
    case Input::LeftClick: Press(view, 50, 50); break;
    case Input::RightClick: Press(view, 50, 50, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON); break;
    case Input::Drag:
      wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 20, 20, 0);
      wke::wkeFireMouseEvent(view, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
      for (int step = 1; step <= 8; ++step)
        wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 20 + step * 15, 20 + step * 5, MK_LBUTTON);
      wke::wkeFireMouseEvent(view, WM_LBUTTONUP, 140, 60, 0);
      break;
  }
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 80) == kGreen; })) << c.name;
  // One more round trip through the page: what its try sent has arrived.
  wke::wkeRunJSW(view, L"document.body.style.background='rgb(255,0,0)'");
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 95) == kRed; })) << c.name;
  EXPECT_EQ(calls.seen.size(), c.allowedCalls) << c.name;
  EXPECT_EQ(ShownWindows(), windowsBefore) << c.name;
  EXPECT_FALSE(AnyFileNamed(home_->path(), "saved")) << c.name;
}

// Tries the ways a page might reach the native channel directly.
constexpr char kDirect[] =
    "try{window.webkit.messageHandlers.lumivexCall.postMessage({name:'adClick',args:['https://a.example/'],"
    "origin:location.origin});}catch(e){}"
    "try{var s=[];s.length=3e6;window.webkit.messageHandlers.lumivexCall.postMessage({name:'adClick',args:s});}"
    "catch(e){}";

const HostileCase kCases[] = {
    {"calls on load without a press", Input::None,
     Body("for(var i=0;i<300;i++)adClick('https://a.example/'+i,'t','');" + std::string(kTurnGreen)), {}},
    {"a cross-origin frame after a press", Input::LeftClick,
     "<body style='margin:0;background:#fff'><iframe src='{other}/frame' "
     "style='position:fixed;left:0;top:0;width:100%;height:90px;border:0'></iframe>",
     Pages{{"/frame", Body("", Clickable("div", "", std::string(kDirect) +
                                                        "try{parent.adClick('https://a.example/');}catch(e){}"
                                                        "try{parent.document.dispatchEvent(new CustomEvent("
                                                        "'lumivexcall',{detail:'{}'}));}catch(e){}"
                                                        "parent.postMessage('x','*');" +
                                                        "document.body.style.background='rgb(0,255,0)'"))}}},
    {"the channel itself after a press", Input::LeftClick,
     Body("", Clickable("div", "", std::string(kDirect) + kTurnGreen)), {}},
    {"a page of another origin the banner went to", Input::LeftClick,
     "<body style='margin:0;background:#fff'><script>location.href='{other}/away';</script>",
     Pages{{"/away", Body("", Clickable("div", "", std::string(kDirect) +
                                                       "if(window.adClick)adClick('https://a.example/');" +
                                                       kTurnGreen))}}},
    {"a right click for the menu", Input::RightClick,
     Body("document.oncontextmenu=function(){" + std::string(kTurnGreen) + "};",
          "<a href='https://a.example/' style='display:block;height:100px'>link</a>"),
     {}},
    {"a download", Input::LeftClick,
     Body("", Clickable("a", "href='/saved.bin' download", std::string(kTurnGreen))), {}},
    {"a file chooser", Input::LeftClick, Body("", Clickable("input", "type='file'", kTurnGreen)), {}},
    {"a link dragged away", Input::Drag,
     Body("document.ondragend=document.onmouseup=function(){" + std::string(kTurnGreen) + "};",
          "<a href='https://a.example/' style='display:block;height:100px;font-size:60px'>link</a>"),
     {}},
    // The first press calls and leaves; each return (restored from the
    // back/forward cache, or loaded again) calls again and goes forward.
    {"a page going back and forth after one press", Input::LeftClick,
     Body("addEventListener('pageshow',function(){if(sessionStorage.n===undefined)return;"
          "var n=+sessionStorage.n+1;sessionStorage.n=n;adClick('https://a.example/'+n);"
          "if(n<6)setTimeout(function(){history.forward();},0);else " + std::string(kTurnGreen) + ";});",
          Clickable("div", "", "adClick('https://a.example/');sessionStorage.n=0;location.href='/away';")),
     {},
     Pages{{"/away", "<body style='margin:0;background:#fff'><script>"
                     "addEventListener('pageshow',function(){setTimeout(function(){history.back();},0);});"
                     "</script>"}},
     1},
};

INSTANTIATE_TEST_SUITE_P(Pages, HostilePage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// The messages the module hears from its script world in every open view,
// counted beside the module's own handlers.
class ChannelCounter {
 public:
  ChannelCounter() {
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next) {
      GtkWidget* page = GTK_IS_OFFSCREEN_WINDOW(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
      GObject* content = nullptr;
      if (page) g_object_get(page, "user-content-manager", &content, nullptr);
      if (!content) continue;
      g_signal_connect(content, "script-message-received::lumivexState", G_CALLBACK(Count), &state);
      g_signal_connect(content, "script-message-received::lumivexCall", G_CALLBACK(Count), &call);
      contents_.push_back(content);
    }
    g_list_free(all);
  }
  ~ChannelCounter() {
    for (GObject* content : contents_) {
      g_signal_handlers_disconnect_by_data(content, &state);
      g_signal_handlers_disconnect_by_data(content, &call);
      g_object_unref(content);
    }
  }
  size_t views() const { return contents_.size(); }
  int state = 0;
  int call = 0;

 private:
  static void Count(GObject*, gpointer, gpointer count) { ++*static_cast<int*>(count); }
  std::vector<GObject*> contents_;
};

// Ten timer ticks, each sending the events the module listens to by the
// thousand and the largest call message by the dozen, then green.
constexpr int kFloodTicks = 10;
const std::string kFloodPage = Body(
    "var big=JSON.stringify({name:'adClick',args:new Array(8).fill('x'.repeat(4096))}),k=0;"
    "function tick(){for(var i=0;i<2000;i++)dispatchEvent(new Event(i%2?'resize':'scroll'));"
    "for(var j=0;j<50;j++)document.dispatchEvent(new CustomEvent('lumivexcall',{detail:big}));"
    "if(++k<" + std::to_string(kFloodTicks) + ")setTimeout(tick,0);else " + std::string(kTurnGreen) + ";}"
    "onload=function(){setTimeout(tick,0);};");

using EngineFlood = EngineTest;

// However many events a page sends, the program hears of its state a few
// times per timer tick and of calls not at all without a press: no page can
// keep the program's thread busy.
TEST_F(EngineFlood, APageFloodingTheModuleReachesTheProgramAFewTimesPerTick) {
  PageServer server(Pages{{"/flood", kFloodPage}});
  Calls calls;
  BindAdClick(&calls);
  wkeWebView view = Open(server.Url("/flood"), 200, 100);
  ASSERT_NE(view, nullptr);
  ChannelCounter heard;
  ASSERT_EQ(heard.views(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 80) == kGreen; }));
  wke::wkeRunJSW(view, L"document.body.style.background='rgb(255,0,0)'");
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 80) == kRed; }));
  EXPECT_LE(heard.state, 2 * kFloodTicks + 10);
  EXPECT_EQ(heard.call, 0);
  EXPECT_TRUE(calls.seen.empty());
}

using EngineLoading = EngineTest;

// Before any page draws (the bottom bar without an advertisement), a view is
// an empty white page: its owner copies it as it is, so a clear one is black.
TEST_F(EngineLoading, AViewWithoutAPageIsAnEmptyWhitePage) {
  wkeWebView view = wke::wkeCreateWebView();
  ASSERT_NE(view, nullptr);
  wke::wkeResize(view, 100, 60);
  for (int x : {5, 50, 95}) EXPECT_EQ(Pixel(view, x, 30), 0xFFFFFFFFu);
  wke::wkeResize(view, 120, 40);
  EXPECT_EQ(Pixel(view, 110, 35), 0xFFFFFFFFu);
  Close(view);
}

// Only web addresses load; a refused address or a failed load shows nothing
// (no error page) and counts as a failed load.
TEST_F(EngineLoading, OnlyWebPagesShowAndAFailedLoadLeavesTheViewEmpty) {
  TempDir dir;
  const std::string local = dir.Write("red.html", "<body style='margin:0;background:rgb(255,0,0)'>");
  PageServer server(Pages{{"/blue", "<body style='margin:0;background:rgb(0,0,255)'>"}});
  RefusedPort closed;
  const std::string refused[] = {"file://" + local, "data:text/html,<body style='background:red'>", closed.Url("/ad"),
                                 "http://no-such-host.invalid/ad"};
  for (const std::string& url : refused) {
    wkeWebView view = Open(server.Url("/blue"), 100, 60);
    ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 50, 30) == kBlue; })) << url;
    wke::wkeLoadURL(view, url.c_str());
    ASSERT_TRUE(PumpUntil([&] { return LoadFailed(view); })) << url;
    // Whatever follows the failure (the empty page) never shows either.
    ASSERT_TRUE(PumpUntil([&] { return LoadCompleted(view); })) << url;
    for (int x : {5, 50, 95}) EXPECT_EQ(Pixel(view, x, 30), 0xFFFFFFFFu) << url;  // an empty page
    EXPECT_FALSE(wke::wkeFireMouseEvent(view, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON)) << url;
    Close(view);
  }
}

}  // namespace
