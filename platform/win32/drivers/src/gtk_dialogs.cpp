// GTK dialogs behind MessageBoxW and the file chooser, run inside our message loop.
#include <cwctype>
#include <mutex>

#include "gtk_internal.h"
#include "win32/drivers.h"
#include "win32/files.h"
#include "win32/modal_loop.h"
#include "win32/msgbox.h"

namespace {

struct ModalState {
  bool done = false;
  int response = GTK_RESPONSE_NONE;
};

GtkWindow* ParentWindow(HWND parent) {
  HWND top = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  return top ? GTK_WINDOW(GtkNativeWindow(top)) : nullptr;
}

const char* GtkText(const char* label) { return g_dgettext("gtk30", label); }

// A dialog of ours, destroyed at the end of the scope. The reference keeps it
// whole until then, even when something else destroys it while it is open.
class OwnedDialog {
 public:
  explicit OwnedDialog(GtkWidget* dialog) : dialog_(GTK_WIDGET(g_object_ref(dialog))) {}
  OwnedDialog(const OwnedDialog&) = delete;
  OwnedDialog& operator=(const OwnedDialog&) = delete;
  ~OwnedDialog() {
    gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
  }
  GtkWidget* get() const { return dialog_; }

 private:
  GtkWidget* dialog_;
};

int MessageBoxGtk(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (!GtkDriverActiveHere()) return MessageBoxToStderr(owner, text, caption, type);
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (type & 0xF0) {
    case MB_ICONERROR: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
  }
  OwnedDialog owned(gtk_message_dialog_new(ParentWindow(owner), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                          WideToUtf8(text ? text : L"").c_str()));
  GtkWidget* dialog = owned.get();
  gtk_window_set_title(GTK_WINDOW(dialog), WideToUtf8(caption ? caption : L"Error").c_str());
  if (type & MB_TOPMOST) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  std::vector<std::pair<const char*, int>> buttons;
  int closeAnswer = IDCANCEL;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
      closeAnswer = IDABORT;
      break;
    case MB_YESNOCANCEL: buttons = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}}; break;
    case MB_YESNO: buttons = {{"_Yes", IDYES}, {"_No", IDNO}}; closeAnswer = IDNO; break;
    case MB_RETRYCANCEL: buttons = {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}}; break;
    default: buttons = {{"_OK", IDOK}}; closeAnswer = IDOK; break;
  }
  for (auto& [label, id] : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), GtkText(label), id);
  size_t def = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[def].second);
  int response = RunGtkModal(dialog, owner);
  return response > 0 ? response : closeAnswer;
}

// A widget that has just taken the focus gets the keys typed next: realised at
// once, it can. A text entry keeps to what is typed: the file chooser's entry
// would append the common part of its completions (the one folder inside a
// typed folder), selected, and Enter takes it as typed. Answering the
// completion's request to insert it leaves the text alone; the list of
// completions still offers them.
void TakeKeysAsTyped(GtkWidget* widget) {
  if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
  GtkEntryCompletion* completion = GTK_IS_ENTRY(widget) ? gtk_entry_get_completion(GTK_ENTRY(widget)) : nullptr;
  static const char kKept[] = "lumivex-typed-text-kept";
  if (completion && !g_object_get_data(G_OBJECT(completion), kKept)) {
    g_signal_connect(completion, "insert-prefix", G_CALLBACK(gtk_true), nullptr);
    g_object_set_data(G_OBJECT(completion), kKept, completion);
  }
}

}  // namespace

int RunGtkModal(GtkWidget* dialog, HWND parent) {
  ModalState state;
  // The answer comes while the loop below waits through the driver, which then
  // lets the loop look at it.
  gulong response = g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint r, ModalState* s) {
                                       s->done = true;
                                       s->response = r;
                                     }),
                                     &state);
  // Escape and the window manager's close button answer GTK_RESPONSE_DELETE_EVENT
  // first; left alone, GTK would then destroy the dialog under the caller.
  gulong keep = g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_true), nullptr);
  // The key that opens the file chooser's location entry gives the entry the
  // focus before its sliding bar has put it on the screen; the release of that
  // key and the keys typed after it would reach an entry GTK refuses events
  // to (with a critical), and be lost. Realised as it takes the focus, the
  // entry takes every one of them, in order, at any load.
  gulong focus = g_signal_connect_after(dialog, "set-focus", G_CALLBACK(+[](GtkWindow*, GtkWidget* widget) {
                                          if (widget) TakeKeysAsTyped(widget);
                                        }),
                                        nullptr);
  gulong gone = g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, ModalState* s) { s->done = true; }),
                                 &state);
  HWND top = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  bool disabled = top && IsWindowEnabled(top) && !EnableWindow(top, FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  Win32RunModalLoop([&state] { return state.done; });
  // A dialog destroyed meanwhile has lost its handlers already.
  for (gulong id : {response, keep, focus, gone})
    if (g_signal_handler_is_connected(dialog, id)) g_signal_handler_disconnect(dialog, id);
  if (disabled) EnableWindow(top, TRUE);
  return state.done ? state.response : GTK_RESPONSE_NONE;
}

namespace {

// The window layer's file chooser (win32/file_dialog.h) as a GTK dialog.
std::vector<std::wstring> ChooseFilesGtk(const GtkChooseFilesRequest& request) {
  std::vector<std::wstring> result;
  if (!GtkDriverActiveHere()) return result;
  OwnedDialog owned(gtk_file_chooser_dialog_new(
      WideToUtf8(request.title).c_str(), ParentWindow(request.parent),
      request.folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, GtkText("_Cancel"),
      GTK_RESPONSE_CANCEL, GtkText("_Open"), GTK_RESPONSE_ACCEPT, nullptr));
  GtkWidget* dialog = owned.get();
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Enter in the location entry answers as the open button does.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Otherwise GTK opens on its recent files. A folder not made yet (a new
  // output folder is made by the first batch) opens at its nearest parent.
  std::string folder = WidePathToNative(request.folder.c_str());
  while (folder.size() > 1 && !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
  }
  if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  for (auto& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, WideToUtf8(f.name).c_str());
    // "*.png;*.jpg": one pattern each, matched without regard to case as on Windows.
    std::wstring patterns = f.patterns;
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find(L';', start);
      if (end == std::wstring::npos) end = patterns.size();
      std::wstring p = patterns.substr(start, end - start);
      // As FindFirstFileW reads a mask: "*.*" is every name, with a dot or without.
      if (p == L"*.*") p = L"*";
      if (!p.empty()) {
        std::wstring folded;
        for (wchar_t c : p) {
          wchar_t lo = towlower(c), up = towupper(c);
          if (lo != up) {
            folded += L'[';
            folded += lo;
            folded += up;
            folded += L']';
          } else {
            folded += c;
          }
        }
        gtk_file_filter_add_pattern(filter, WideToUtf8(folded).c_str());
      }
      start = end + 1;
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (RunGtkModal(dialog, request.parent) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = files; it; it = it->next) {
      // File names as the chooser's bytes, never URIs decoded as UTF-8.
      result.push_back(NativePathToWide(static_cast<const char*>(it->data)));
      g_free(it->data);
    }
    g_slist_free(files);
  }
  return result;
}

}  // namespace

void InstallGtkDialogs() {
  SetMessageBoxImpl(MessageBoxGtk);
  SetFileDialogImpl(ChooseFilesGtk);
}
