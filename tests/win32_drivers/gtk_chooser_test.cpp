// The window layer's file chooser as the real GTK dialog on a private Xvfb
// display, answered with keys and clicks through the X server (xdotool):
// first with no window manager, then under openbox. GTK criticals end this
// program, as with G_DEBUG=fatal-criticals; a GTK warning fails the case.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/gtk_suite_display.h"
#include "../support/test_support.h"
#include "../support/test_window_class.h"
#include "../support/xvfb.h"
#include "win32/drivers.h"
#include "win32/files.h"
#include "win32/windows.h"
// Last: Xlib's macros (None, Status) would clash with the names above.
#include "../support/gtk_chooser_look.h"
#include "../support/openbox.h"

namespace {

namespace fs = std::filesystem;
using test_x11::FindChooser;
using test_x11::ScreenCentre;
using test_x11::Spawn;
using test_x11::TakesKeys;
using test_x11::Xid;

// What GLib and GTK warned about, one "domain: message" a line.
std::vector<std::string> g_warnings;

GLogWriterOutput KeepWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    std::string domain, message;
    for (gsize i = 0; i < count; ++i) {
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
      if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = static_cast<const char*>(fields[i].value);
    }
    g_warnings.push_back(domain + ": " + message);
  }
  return g_log_writer_default(level, fields, count, data);
}

// The safety net of every wait here, far above any real wait even on a loaded
// machine.
const auto kBound = std::chrono::seconds(120);

// The rows the chooser's file list shows now.
void CountRows(GtkWidget* widget, int* rows) {
  if (GTK_IS_TREE_VIEW(widget) && gtk_widget_is_drawable(widget)) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget));
    if (model) *rows += gtk_tree_model_iter_n_children(model, nullptr);
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* w, gpointer r) { CountRows(w, static_cast<int*>(r)); },
                         rows);
}

int ShownRows(GtkWidget* dialog) {
  int rows = 0;
  CountRows(dialog, &rows);
  return rows;
}

// One step of a person at the chooser: once `ready` holds for the dialog,
// xdotool is run with the arguments `act` gives (none: nothing to do).
struct Step {
  const char* what;
  std::function<bool(GtkWidget*)> ready;
  std::function<std::vector<std::string>(GtkWidget*)> act;
};

// Steps common to every script.
Step Focus() {
  // The pointer over the dialog, as without a window manager the keyboard
  // follows it, and the focus given to it.
  return {"focus", [](GtkWidget* d) { return gtk_widget_get_mapped(d); },
          [](GtkWidget* d) {
            std::vector<std::string> at = ScreenCentre(d);
            return std::vector<std::string>{"mousemove", at[0], at[1], "windowfocus", std::to_string(Xid(d))};
          }};
}
// Under a window manager the keyboard goes to the window it makes active:
// once it manages the dialog, the dialog is activated unless it already is,
// and keys wait until the root names it active and GTK has the focus in it.
std::vector<Step> Activate(test_x11::Openbox* wm) {
  auto woken = [wm](bool done) {
    if (!done) wm->Wake();
    return done;
  };
  auto active = [wm](GtkWidget* d) { return Xid(d) && wm->ActiveWindow() == Xid(d); };
  return {{"managed", [wm, woken](GtkWidget* d) { return woken(Xid(d) && wm->Manages(Xid(d))); },
           [active](GtkWidget* d) {
             if (active(d)) return std::vector<std::string>{};
             return std::vector<std::string>{"windowactivate", std::to_string(Xid(d))};
           }},
          {"active", [active, woken](GtkWidget* d) { return woken(active(d)) && TakesKeys(d); },
           [](GtkWidget*) { return std::vector<std::string>{}; }}};
}
Step Keys(const char* what, std::vector<std::string> keys, std::function<bool(GtkWidget*)> also = nullptr) {
  return {what, [also](GtkWidget* d) { return TakesKeys(d) && (!also || also(d)); },
          [keys](GtkWidget*) {
            std::vector<std::string> args{"key", "--delay", "50"};
            args.insert(args.end(), keys.begin(), keys.end());
            return args;
          }};
}
Step Type(std::string text) {
  return {"type", TakesKeys,
          [text](GtkWidget*) { return std::vector<std::string>{"type", "--delay", "120", text}; }};
}
Step Click(const char* what, int response, std::function<bool(GtkWidget*)> also = nullptr) {
  return {what,
          [also](GtkWidget* d) { return gtk_window_is_active(GTK_WINDOW(d)) && (!also || also(d)); },
          [response](GtkWidget* d) {
            std::vector<std::string> at = ScreenCentre(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), response));
            return std::vector<std::string>{"mousemove", at[0], at[1], "click", "1"};
          }};
}

// Runs the steps from a timer while the chooser is open.
struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  pid_t running = -1;  // the xdotool of the last step
  std::string title;   // the chooser's title as shown
  std::chrono::steady_clock::time_point giveUp;
  bool stalled = false;

  void Tick() {
    if (running > 0) {
      if (waitpid(running, nullptr, WNOHANG) == 0) return;
      running = -1;
    }
    GtkWidget* dialog = FindChooser();
    if (!dialog) return;
    title = gtk_window_get_title(GTK_WINDOW(dialog)) ? gtk_window_get_title(GTK_WINDOW(dialog)) : "";
    if (std::chrono::steady_clock::now() > giveUp) {
      stalled = true;  // the safety net: the chooser goes, the case fails
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return;
    }
    if (next < steps.size() && steps[next].ready(dialog)) {
      std::vector<std::string> args{test_x11::kXdotool};
      for (std::string& a : steps[next].act(dialog)) args.push_back(a);
      if (args.size() > 1) running = Spawn(args);
      ++next;
    }
  }
};
Script* g_script = nullptr;

class GtkChooserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const std::string skip = PrepareProcess();
    skip_ = skip;
  }
  static std::string PrepareProcess() {
    setenv("GSETTINGS_BACKEND", "memory", 1);  // the chooser keeps its settings to itself
    setenv("NO_AT_BRIDGE", "1", 1);            // no accessibility bus on the private server
    setenv("GIO_USE_VFS", "local", 1);         // no session bus for remote places either
    // Recent files and bookmarks of a home of the tests' own.
    static TempDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      setenv(name, (home.path() + "/" + name).c_str(), 1);
    // A chooser given no folder opens on the recent files, as at a user's desk.
    fs::create_directories(home.path() + "/XDG_DATA_HOME");
    test_x11::WriteRecentFile(home.path() + "/XDG_DATA_HOME", home.Write("recent.png"));
    g_log_set_writer_func(KeepWarnings, nullptr, nullptr);
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    const std::string skip = test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true);
    if (skip.empty()) RegisterTestWindowClass(L"ChooserOwner", DefWindowProcW);
    return skip;
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    owner_ = CreateWindowExW(0, L"ChooserOwner", L"owner", WS_POPUP | WS_VISIBLE, 20, 20, 900, 700, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(owner_);
    g_warnings.clear();
    fs::create_directories(dir_.path() + "/pictures");
    dir_.Write("pictures/a.png");
    dir_.Write("pictures/README");
    dir_.Write("pictures/notes.txt");
    fs::create_directories(dir_.path() + "/out");
    fs::create_directories(dir_.path() + "/nest/Orvalo图片无损放大器");
    // Names that are not UTF-8, beside the one a lossy decoding would give.
    fs::create_directories(dir_.path() + "/raw\xFF\xE9");
    fs::create_directories(dir_.path() + "/rawnames");
    for (const char* name : {"\xFF.png", "\xEF\xBF\xBD.png", "lat1_\xE9t\xE9.png"})
      dir_.Write(std::string("rawnames/") + name);
  }

  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
    EXPECT_TRUE(g_warnings.empty()) << Joined(g_warnings);
  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  // Opens the chooser and plays the steps at it; the chosen paths.
  std::vector<std::wstring> Choose(std::vector<Step> steps, const std::wstring& title,
                                   const std::vector<GtkFileFilterSpec>& filters, bool multiple, bool folders,
                                   const std::wstring& folder = L"") {
    Script script;
    script.steps = std::move(steps);
    script.giveUp = std::chrono::steady_clock::now() + kBound;
    g_script = &script;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { g_script->Tick(); });
    std::vector<std::wstring> chosen = GtkChooseFiles(owner_, title, filters, multiple, folders, folder);
    KillTimer(nullptr, timer);
    if (script.running > 0) waitpid(script.running, nullptr, 0);
    g_script = nullptr;
    EXPECT_FALSE(script.stalled) << "the chooser did not answer by step " << script.next;
    EXPECT_EQ(script.next, script.steps.size());
    shownTitle_ = script.title;
    return chosen;
  }

  std::wstring Path(const std::string& name) const { return NativePathToWide((dir_.path() + "/" + name).c_str()); }

  // What a person does first to get the dialog's keyboard.
  virtual std::vector<Step> Lead() { return {Focus()}; }

  std::vector<Step> Led(std::vector<Step> steps) {
    std::vector<Step> all = Lead();
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
  }

  // Escape and the cancel button close the file and the folder chooser with
  // nothing chosen, each under its own title, and GTK has nothing to complain of.
  void EscapeAndCancelChooseNothing() {
    struct Case {
      const char* name;
      bool folders;
      Step answer;
    } cases[] = {
        {"files, escape", false, Keys("escape", {"Escape"})},
        {"folders, escape", true, Keys("escape", {"Escape"})},
        {"files, cancel", false, Click("cancel", GTK_RESPONSE_CANCEL)},
        {"folders, cancel", true, Click("cancel", GTK_RESPONSE_CANCEL)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<std::wstring> chosen = Choose(Led({c.answer}), L"添加图片", {}, true, c.folders);
      EXPECT_TRUE(chosen.empty());
      EXPECT_EQ(shownTitle_, "添加图片");
    }
  }

  // A path typed into the chooser and Enter choose it. The path goes in at a
  // steady pace: the location entry's completion is not ready for keys much
  // faster than a person types.
  void ATypedPathAndEnterChooseIt() {
    struct Case {
      const char* name;
      bool folders;
      std::string typed, chosen;
    } cases[] = {
        {"a folder", true, "out", "out"},
        {"a file", false, "pictures/a.png", "pictures/a.png"},
        // GTK's inline completion must not add the one folder inside.
        {"a folder holding one folder", true, "nest", "nest"},
        {"a folder holding one folder, with its slash", true, "nest/", "nest"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string typed = dir_.path() + "/" + c.typed;
      std::vector<std::wstring> chosen =
          Choose(Led({Type(typed), Keys("enter", {"Return"})}), L"选择", {}, false, c.folders);
      EXPECT_EQ(chosen, std::vector<std::wstring>{Path(c.chosen)});
    }
  }

  static inline std::string skip_;
  HWND owner_ = nullptr;
  TempDir dir_;
  std::string shownTitle_;
};

TEST_F(GtkChooserTest, EscapeAndCancelChooseNothing) { EscapeAndCancelChooseNothing(); }

TEST_F(GtkChooserTest, ATypedPathAndEnterChooseIt) { ATypedPathAndEnterChooseIt(); }

// The folder chooser opens at the folder it is given, or at its nearest
// existing parent while it is not made yet (a new output folder is made by the
// first batch): choosing at once picks that folder.
TEST_F(GtkChooserTest, TheFolderChooserOpensAtItsFolder) {
  struct Case {
    const char* name;
    std::string given, opened;
  } cases[] = {
      {"an existing folder", "out", "out"},
      {"a folder not made yet", "out/new/deeper", "out"},
      {"a folder whose name is not UTF-8", "raw\xFF\xE9", "raw\xFF\xE9"},
      {"a folder not made yet inside it", "raw\xFF\xE9/new", "raw\xFF\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> chosen =
        Choose({Focus(), Click("open", GTK_RESPONSE_ACCEPT)}, L"选择导出目录", {}, false, true, Path(c.given));
    EXPECT_EQ(chosen, std::vector<std::wstring>{Path(c.opened)});
  }
}

// "*.*" is every file, as a Windows listing reads it: selecting all under it
// also takes files without an extension; a filter of its own keeps to its type.
TEST_F(GtkChooserTest, AllFilesFilterShowsFilesWithoutAnExtension) {
  auto listed = [](int rows) { return [rows](GtkWidget* d) { return ShownRows(d) == rows; }; };
  struct Case {
    const char* name;
    std::vector<GtkFileFilterSpec> filters;
    int rows;  // the files shown
    std::vector<std::wstring> chosen;
    std::string folder = "pictures";
  } cases[] = {
      {"all", {{L"All file (*.*)", L"*.*"}, {L"PNG", L"*.png"}}, 3,
       {Path("pictures/README"), Path("pictures/a.png"), Path("pictures/notes.txt")}},
      {"png", {{L"PNG", L"*.png"}, {L"All file (*.*)", L"*.*"}}, 1, {Path("pictures/a.png")}},
      // Each file as its own bytes: none lost, none taken for another. (GTK
      // shows such names with a note after them, which a "*.png" filter misses.)
      {"names not UTF-8", {{L"All file (*.*)", L"*.*"}}, 3,
       {Path("rawnames/\xFF.png"), Path("rawnames/\xEF\xBF\xBD.png"), Path("rawnames/lat1_\xE9t\xE9.png")},
       "rawnames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> chosen =
        Choose({Focus(), Keys("select all", {"ctrl+a"}, listed(c.rows)), Click("open", GTK_RESPONSE_ACCEPT)},
               L"添加图片", c.filters, true, false, Path(c.folder));
    std::sort(chosen.begin(), chosen.end());
    std::vector<std::wstring> expected = c.chosen;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chosen, expected);
  }
}

// A chooser that something else destroys while it is open ends as a cancel:
// nothing chosen, its owner usable again, and nothing for GLib to warn of.
TEST_F(GtkChooserTest, AChooserDestroyedWhileOpenChoosesNothing) {
  Step destroy{"destroy", [](GtkWidget* d) { return gtk_widget_get_mapped(d) != FALSE; },
               [](GtkWidget* d) {
                 gtk_widget_destroy(d);
                 return std::vector<std::string>{};
               }};
  std::vector<std::wstring> chosen = Choose({destroy}, L"添加图片", {}, true, false, Path("pictures"));
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

// The same under a window manager, which decides where the keyboard goes.
// Last in the program: GDK goes on believing in a window manager for a while
// after it exits, so no case without one may follow.
class GtkChooserUnderOpenboxTest : public GtkChooserTest {
 protected:
  static void SetUpTestSuite() {
    GtkChooserTest::SetUpTestSuite();
    if (!skip_.empty()) return;
    if (!test_x11::Installed(test_x11::kOpenbox)) {
      wmSkip_ = "openbox is not installed";
      return;
    }
    wm_ = new test_x11::Openbox;
    wmStarted_ = wm_->Start(std::chrono::duration_cast<std::chrono::seconds>(kBound));
  }
  static void TearDownTestSuite() {
    delete wm_;  // stops openbox
    wm_ = nullptr;
  }

  void SetUp() override {
    if (!wmSkip_.empty()) GTEST_SKIP() << wmSkip_;
    if (skip_.empty()) {
      ASSERT_TRUE(wmStarted_) << "openbox did not take the display";
    }
    GtkChooserTest::SetUp();
  }

  std::vector<Step> Lead() override { return Activate(wm_); }

  static inline test_x11::Openbox* wm_ = nullptr;
  static inline bool wmStarted_ = false;
  static inline std::string wmSkip_;
};

TEST_F(GtkChooserUnderOpenboxTest, EscapeAndCancelChooseNothing) { EscapeAndCancelChooseNothing(); }

TEST_F(GtkChooserUnderOpenboxTest, ATypedPathAndEnterChooseIt) { ATypedPathAndEnterChooseIt(); }

}  // namespace
