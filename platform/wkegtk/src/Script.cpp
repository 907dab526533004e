// Native functions for the page's script. The page is untrusted, so:
// - the message channels live in a script world of our own, which the page's
//   scripts cannot reach; only our scripts there post to them;
// - a bound name becomes a page function in the top frame of the configured
//   page's origin only (the address given to wkeLoadURL); it hands its
//   arguments, already cut to the function's count and a text cap, to our
//   world through a DOM event on the top document, which frames of other
//   origins cannot reach; our world cuts them again and posts them;
// - the native function runs only for a message from that origin, and only
//   after a real mouse press in the view, once per press: the engine counts
//   the presses it delivers and spends each on one call, whatever document,
//   restored page or frame asks; our world, besides, passes on one call per
//   trusted press its document saw (which only input the engine delivers
//   makes), so a page cannot flood the channel.
// The handler calls the native function at once, on this thread. Our world
// also reports every frame's trusted mouse moves and presses (Input.cpp).
#include <algorithm>
#include <cstring>
#include <vector>

#include "WkeView.h"

namespace wkegtk {
namespace {

constexpr char kWorld[] = "lumivex";
constexpr char kCallChannel[] = "lumivexCall";
constexpr char kStateChannel[] = "lumivexState";
constexpr char kMouseChannel[] = "lumivexMouse";
// Bounds on what one call carries, whatever the page passes.
constexpr unsigned kMaxArgs = 8;
constexpr int kMaxArgChars = 4096;
constexpr size_t kMaxNameBytes = 64;
// However often a page fires the events the state follows, the program hears
// of it at most about once per this interval.
constexpr int kStateIntervalMs = 50;

struct Binding {
  std::string name;
  wkeJsNativeFunction fn;
  void* param;
  unsigned argCount;
};
std::vector<Binding> g_bindings;

// What one native call sees through jsArg and jsToStringW.
struct ExecState {
  std::vector<std::wstring> args;
};
constexpr jsValue kUndefined = 0;  // argument i is the value i + 1

std::string Quoted(const std::string& text) {
  gchar* escaped = g_strescape(text.c_str(), nullptr);
  std::string out = std::string("\"") + escaped + "\"";
  g_free(escaped);
  return out;
}

// A script that runs `body` only in the top frame, and only while it shows a
// page of `origin`.
std::string InTopFrameOf(const std::string& origin, const std::string& body) {
  return "(function(){if(window!==window.top||location.origin!==" + Quoted(origin) + ")return;" + body + "})();";
}

// Our world's script for the top frame of the configured origin: the caret of
// the focused editable element and the scroll position, no drag from the page, and the calls of bound
// functions passed on to the engine.
std::string WorldScript(const std::string& origin) {
  const std::string cap = std::to_string(kMaxArgChars), count = std::to_string(kMaxArgs),
                    interval = std::to_string(kStateIntervalMs);
  return InTopFrameOf(origin,
         "var h=window.webkit.messageHandlers,last=-1e9,later=0,laterAt=0;"
         // At most one state message per interval, the last change sent when it
         // ends; the document's own load at once (its scroll range comes before
         // the page's onload). A timer the page cancels is set again later.
         "function tell(ev){var now=performance.now();if(now-last>=" + interval +
         "||(ev&&ev.type==='load'&&ev.isTrusted)){last=now;post();return;}if(!later||now-laterAt>1000){laterAt=now;"
         "later=setTimeout(function(){later=0;last=performance.now();post();}," + interval + ");}}"
         "function post(){var e=document.activeElement,b=null;"
         "if(e&&(e.isContentEditable||e.tagName==='INPUT'||e.tagName==='TEXTAREA'))b=e.getBoundingClientRect();"
         "var r=b?[Math.round(b.left),Math.round(b.top),Math.round(b.width),Math.round(b.height)]:[0,0,0,0],"
         "s=document.scrollingElement;h.lumivexState.postMessage(r.concat(s?[Math.round(s.scrollTop),"
         "Math.max(0,s.scrollHeight-s.clientHeight)]:[0,0]));}"
         "['focusin','focusout','input','keyup','mouseup','scroll','resize','load'].forEach(function(t){"
         "window.addEventListener(t,tell,true);});document.addEventListener('selectionchange',tell);"
         "window.addEventListener('dragstart',function(e){e.preventDefault();},true);"
         "var presses=0,sent=0;window.addEventListener('mousedown',function(e){if(e.isTrusted)presses++;},true);"
         "document.addEventListener('lumivexcall',function(e){var d=e.detail,m;if(presses<=sent)return;"
         "if(typeof d!=='string'||d.length>" + std::to_string(kMaxArgs * (kMaxArgChars * 6 + 8) + 256) +
         ")return;try{m=JSON.parse(d);}catch(x){return;}"
         "if(!m||typeof m.name!=='string'||!Array.isArray(m.args))return;sent=presses;var a=[];"
         "for(var i=0;i<Math.min(m.args.length," + count + ");i++){var v=m.args[i];"
         "a.push(typeof v==='string'?v.slice(0," + cap + "):'');}"
         "h.lumivexCall.postMessage({name:m.name.slice(0," + std::to_string(kMaxNameBytes) +
         "),args:a,origin:location.origin});},true);");
}

// The page function of a bound name, for the top frame of `origin` only.
std::string BindingScript(const Binding& b, const std::string& origin) {
  return InTopFrameOf(origin,
         "var d=document,E=CustomEvent,s=JSON.stringify;window[" + Quoted(b.name) +
         "]=function(){var a=[],n=Math.min(arguments.length," + std::to_string(b.argCount) +
         ");for(var i=0;i<n;i++){var v=arguments[i];a.push(v===undefined?'':String(v).slice(0," +
         std::to_string(kMaxArgChars) + "));}d.dispatchEvent(new E('lumivexcall',{detail:s({name:" + Quoted(b.name) +
         ",args:a})}));};");
}

void AddScript(View* view, const std::string& source, const char* world,
               WebKitUserContentInjectedFrames frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                     nullptr);
  webkit_user_content_manager_add_script(view->content, script);
  webkit_user_script_unref(script);
}

std::wstring Wide(const char* utf8) {
  gunichar* text = g_utf8_to_ucs4(utf8 ? utf8 : "", -1, nullptr, nullptr, nullptr);
  std::wstring out = text ? reinterpret_cast<const wchar_t*>(text) : L"";
  g_free(text);
  return out;
}

std::string Property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  std::string out = text ? text : "";
  g_free(text);
  g_object_unref(value);
  return out;
}

const Binding* Find(const std::string& name) {
  for (const Binding& b : g_bindings)
    if (b.name == name) return &b;
  return nullptr;
}

// The whole text of a string, a NUL in it replaced by U+FFFD: the native
// function reads C strings, which would end at the first one.
std::string TextOf(JSCValue* string) {
  GBytes* bytes = jsc_value_to_string_as_bytes(string);
  gsize size = 0;
  const auto* data = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
  std::string out;
  for (gsize i = 0; i < size; ++i) {
    if (data[i])
      out += data[i];
    else
      out += "\xEF\xBF\xBD";
  }
  if (bytes) g_bytes_unref(bytes);
  return out;
}

// At most `count` arguments, each a text of at most the cap; anything else is empty.
std::vector<std::wstring> Arguments(JSCValue* message, unsigned count) {
  std::vector<std::wstring> out;
  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (jsc_value_is_array(args)) {
    JSCValue* length = jsc_value_object_get_property(args, "length");
    const unsigned given = static_cast<unsigned>(std::max(0, jsc_value_to_int32(length)));
    g_object_unref(length);
    for (unsigned i = 0; i < std::min({given, count, kMaxArgs}); ++i) {
      JSCValue* arg = jsc_value_object_get_property_at_index(args, i);
      std::wstring wide = Wide(jsc_value_is_string(arg) ? TextOf(arg).c_str() : "");
      if (wide.size() > static_cast<size_t>(kMaxArgChars)) wide.resize(kMaxArgChars);
      out.push_back(std::move(wide));
      g_object_unref(arg);
    }
  }
  g_object_unref(args);
  return out;
}

void OnCall(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  const std::string name = Property(message, "name");
  const Binding* bound = name.size() <= kMaxNameBytes ? Find(name) : nullptr;
  if (!bound || view->origin.empty() || Property(message, "origin") != view->origin) return;
  // A person's press allows one call; a page calling on its own gets none.
  if (view->presses <= view->pressesSpent) return;
  view->pressesSpent = view->presses;
  ExecState state{Arguments(message, bound->argCount)};
  // Copied first: the native function may bind further names.
  const Binding call = *bound;
  call.fn(&state, call.param);
}

// The first N items of an array, as numbers; false when it is no array.
template <int N>
bool Numbers(JSCValue* array, int (&out)[N]) {
  if (!jsc_value_is_array(array)) return false;
  for (int i = 0; i < N; ++i) {
    JSCValue* part = jsc_value_object_get_property_at_index(array, i);
    out[i] = jsc_value_to_int32(part);
    g_object_unref(part);
  }
  return true;
}

// The caret box (x, y, width, height), then the scroll position and its largest value.
void OnState(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  int parts[6] = {};
  if (!Numbers(webkit_javascript_result_get_js_value(result), parts)) return;
  view->caret = wkeRect{parts[0], parts[1], parts[2], parts[3]};
  view->scrollY = parts[4];
  view->maxScrollY = parts[5];
}

// Press or move, the point, the kind of its target.
void OnMouse(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  int parts[4] = {};
  if (Numbers(webkit_javascript_result_get_js_value(result), parts))
    OnMouseReport(static_cast<View*>(data), parts[0] != 0, parts[1], parts[2], parts[3]);
}

void RunScript(View* view, const std::string& script) {
  if (view->web)
    webkit_web_view_evaluate_javascript(view->web, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void AttachScripts(View* view) {
  g_signal_connect(view->content, "script-message-received::lumivexCall", G_CALLBACK(OnCall), view);
  g_signal_connect(view->content, "script-message-received::lumivexState", G_CALLBACK(OnState), view);
  g_signal_connect(view->content, "script-message-received::lumivexMouse", G_CALLBACK(OnMouse), view);
  for (const char* channel : {kCallChannel, kStateChannel, kMouseChannel})
    webkit_user_content_manager_register_script_message_handler_in_world(view->content, channel, kWorld);
  InstallScripts(view);
}

void InstallScripts(View* view) {
  webkit_user_content_manager_remove_all_scripts(view->content);
  if (view->origin.empty()) return;
  // Every frame, whatever its origin: the mouse may be over any of them.
  AddScript(view, MouseReportScript(), kWorld, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  AddScript(view, WorldScript(view->origin), kWorld);
  for (const Binding& b : g_bindings) AddScript(view, BindingScript(b, view->origin), nullptr);
}

void DetachScripts(View* view) {
  if (!view->content) return;
  g_signal_handlers_disconnect_by_data(view->content, view);
  for (const char* channel : {kCallChannel, kStateChannel, kMouseChannel})
    webkit_user_content_manager_unregister_script_message_handler_in_world(view->content, channel, kWorld);
}

void ForgetBindings() { g_bindings.clear(); }

}  // namespace wkegtk

using namespace wkegtk;

// Bound for every view, those to come and those open (their pages get the
// function at once and again at every load). `argCount` is how many
// arguments the function reads: no call carries more.
WKE_EXPORT void wkeJsBindFunction(const char* name, wkeJsNativeFunction fn, void* param, unsigned int argCount) {
  if (!name || !*name || std::strlen(name) > kMaxNameBytes || !fn) return;
  const unsigned count = std::min(argCount, kMaxArgs);
  // A name bound again calls its new function; the page function stays.
  for (Binding& b : g_bindings)
    if (b.name == name) {
      b.fn = fn;
      b.param = param;
      b.argCount = count;
      for (View* view : Views()) InstallScripts(view);
      return;
    }
  g_bindings.push_back(Binding{name, fn, param, count});
  for (View* view : Views()) {
    InstallScripts(view);
    if (!view->origin.empty()) RunScript(view, BindingScript(g_bindings.back(), view->origin));
  }
}

WKE_EXPORT jsValue wkeRunJSW(wkeWebView handle, const WCHAR* script) {
  View* view = FromHandle(handle);
  if (view && script) RunScript(view, Utf8(script));
  return kUndefined;
}

WKE_EXPORT jsValue jsArg(jsExecState es, int index) {
  auto* state = static_cast<ExecState*>(es);
  if (!state || index < 0 || static_cast<size_t>(index) >= state->args.size()) return kUndefined;
  return static_cast<jsValue>(index) + 1;
}

// A missing argument reads as empty text.
WKE_EXPORT const WCHAR* jsToStringW(jsExecState es, jsValue value) {
  auto* state = static_cast<ExecState*>(es);
  if (!state || value <= 0 || static_cast<size_t>(value) > state->args.size()) return L"";
  return state->args[static_cast<size_t>(value) - 1].c_str();
}

WKE_EXPORT jsValue jsUndefined() { return kUndefined; }
