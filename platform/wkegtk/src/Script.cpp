// Native functions for the page's script. A bound name becomes a page
// function that posts its arguments (as texts) to a script-message handler;
// the handler calls the native function at once, on this thread.
#include <vector>

#include "WkeView.h"

namespace wkegtk {
namespace {

constexpr char kCallChannel[] = "lumivexCall";
constexpr char kCaretChannel[] = "lumivexCaret";

struct Binding {
  std::string name;
  wkeJsNativeFunction fn;
  void* param;
};
std::vector<Binding> g_bindings;

// What one native call sees through jsArg and jsToStringW.
struct ExecState {
  std::vector<std::wstring> args;
};
constexpr jsValue kUndefined = 0;  // argument i is the value i + 1

// The focused editable element's box, told to the engine as it changes.
constexpr char kCaretScript[] =
    "(function(){function tell(){var e=document.activeElement,b=null;"
    "if(e&&(e.isContentEditable||e.tagName==='INPUT'||e.tagName==='TEXTAREA'))b=e.getBoundingClientRect();"
    "window.webkit.messageHandlers.lumivexCaret.postMessage(b?[Math.round(b.left),Math.round(b.top),"
    "Math.round(b.width),Math.round(b.height)]:[0,0,0,0]);}"
    "['focusin','focusout','input','keyup','mouseup','scroll','resize'].forEach(function(t){"
    "window.addEventListener(t,tell,true);});document.addEventListener('selectionchange',tell);})();";

// The page function of a bound name; the name travels as a script string.
std::string BindingScript(const std::string& name) {
  gchar* quoted = g_strescape(name.c_str(), nullptr);
  std::string script = std::string("window[\"") + quoted +
                       "\"]=function(){var a=[];for(var i=0;i<arguments.length;i++)a.push(String(arguments[i]));"
                       "window.webkit.messageHandlers.lumivexCall.postMessage({name:\"" +
                       quoted + "\",args:a});};";
  g_free(quoted);
  return script;
}

void AddScript(View* view, const std::string& source) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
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

void OnCall(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  const std::string name = Property(message, "name");
  ExecState state;
  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (jsc_value_is_array(args)) {
    JSCValue* length = jsc_value_object_get_property(args, "length");
    const int count = jsc_value_to_int32(length);
    g_object_unref(length);
    for (int i = 0; i < count; ++i) {
      JSCValue* arg = jsc_value_object_get_property_at_index(args, i);
      gchar* text = jsc_value_to_string(arg);
      state.args.push_back(Wide(text));
      g_free(text);
      g_object_unref(arg);
    }
  }
  g_object_unref(args);
  // Copied first: the native function may bind further names.
  const std::vector<Binding> bindings = g_bindings;
  for (const Binding& b : bindings)
    if (b.name == name) b.fn(&state, b.param);  // one at most
}

void OnCaret(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  JSCValue* box = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_array(box)) return;
  int parts[4] = {};
  for (int i = 0; i < 4; ++i) {
    JSCValue* part = jsc_value_object_get_property_at_index(box, i);
    parts[i] = jsc_value_to_int32(part);
    g_object_unref(part);
  }
  view->caret = wkeRect{parts[0], parts[1], parts[2], parts[3]};
}

void RunScript(View* view, const std::string& script) {
  if (view->web)
    webkit_web_view_evaluate_javascript(view->web, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void AttachScripts(View* view) {
  webkit_user_content_manager_register_script_message_handler(view->content, kCallChannel);
  webkit_user_content_manager_register_script_message_handler(view->content, kCaretChannel);
  g_signal_connect(view->content, "script-message-received::lumivexCall", G_CALLBACK(OnCall), view);
  g_signal_connect(view->content, "script-message-received::lumivexCaret", G_CALLBACK(OnCaret), view);
  AddScript(view, kCaretScript);
  for (const Binding& b : g_bindings) AddScript(view, BindingScript(b.name));
}

void DetachScripts(View* view) {
  if (!view->content) return;
  g_signal_handlers_disconnect_by_data(view->content, view);
  webkit_user_content_manager_unregister_script_message_handler(view->content, kCallChannel);
  webkit_user_content_manager_unregister_script_message_handler(view->content, kCaretChannel);
}

void ForgetBindings() { g_bindings.clear(); }

}  // namespace wkegtk

using namespace wkegtk;

// Bound for every view, those to come and those open (their pages get the
// function at once and again at every load).
WKE_EXPORT void wkeJsBindFunction(const char* name, wkeJsNativeFunction fn, void* param, unsigned int) {
  if (!name || !*name || !fn) return;
  // A name bound again calls its new function; the page function stays.
  for (Binding& b : g_bindings)
    if (b.name == name) {
      b.fn = fn;
      b.param = param;
      return;
    }
  g_bindings.push_back(Binding{name, fn, param});
  const std::string script = BindingScript(name);
  for (View* view : Views()) {
    AddScript(view, script);
    RunScript(view, script);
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

WKE_EXPORT const WCHAR* jsToStringW(jsExecState es, jsValue value) {
  auto* state = static_cast<ExecState*>(es);
  if (!state || value <= 0 || static_cast<size_t>(value) > state->args.size()) return L"undefined";
  return state->args[static_cast<size_t>(value) - 1].c_str();
}

WKE_EXPORT jsValue jsUndefined() { return kUndefined; }
