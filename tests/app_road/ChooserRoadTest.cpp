// Paths typed into the real GTK file and folder choosers, opened by the main
// window's own buttons, at a person's pace: every key reaches the chooser's
// location entry and Enter chooses exactly what was typed. GTK criticals and
// warnings fail the case.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "RoadFixture.h"
// Last: Xlib's macros would clash with the window layer's names.
#include "../support/gtk_chooser_look.h"
#include "../support/openbox.h"
#include "win32/win32_testing.h"

using namespace roadtest;

namespace {

std::mutex g_logged_lock;
std::vector<std::string> g_logged;  // what GLib and GTK warned of

GLogWriterOutput KeepWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    std::string line;
    for (gsize i = 0; i < count; ++i)
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 || std::strcmp(fields[i].key, "MESSAGE") == 0)
        line += std::string(static_cast<const char*>(fields[i].value)) + " ";
    std::lock_guard<std::mutex> hold(g_logged_lock);
    g_logged.push_back(line);
  }
  return g_log_writer_default(level, fields, count, data);
}

// GLib reads the user's data folder once per process, and GTK keeps its recent
// files there: it is a folder of the whole test program, not that of a case
// gone by the time a later case's chooser records a file. A picture is listed
// in it, so that the add buttons' choosers open on GTK's recent files.
const bool kRecentFilesHome = [] {
  static TempDir home;
  ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
  g_get_user_data_dir();
  test_x11::WriteRecentFile(home.path(), home.Write("recent.png"));
  return true;
}();

class ChooserRoadTest : public RoadTest {
 protected:
  static void SetUpTestSuite() {
    // The chooser keeps its settings to itself, with no session bus to ask.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GIO_USE_VFS", "local", 1);
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(KeepWarnings, nullptr, nullptr); });
  }

  void SetUp() override {
    RoadTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetGtkChooseFilesHook(nullptr);  // the real chooser
    std::lock_guard<std::mutex> hold(g_logged_lock);
    g_logged.clear();
  }

  void TearDown() override {
    RoadTest::TearDown();
    std::lock_guard<std::mutex> hold(g_logged_lock);
    std::string all;
    for (const std::string& line : g_logged) all += line + "\n";
    EXPECT_TRUE(g_logged.empty()) << all;
  }

  // Opens the chooser with a button of the main window, gives it the
  // keyboard as a person does, types the path and Enter; true once the
  // chooser has gone.
  void TypeIntoChooser(const wchar_t* button, const fs::path& typed) {
    ClickAt(MainWindow(), button);
    unsigned long xid = 0;
    std::vector<std::string> centre;
    ASSERT_TRUE(WaitUntil([&] {
      GtkWidget* dialog = test_x11::FindChooser();
      if (!dialog || !gtk_widget_get_mapped(dialog)) return false;
      xid = test_x11::Xid(dialog);
      centre = test_x11::ScreenCentre(dialog);
      return xid != 0;
    })) << "no chooser";
    const std::string window = std::to_string(xid);
    if (GetParam() == Driver::GtkOpenbox) {
      // The keyboard goes where the window manager says.
      ASSERT_TRUE(Activate(xid)) << "openbox never made the chooser active";
    } else {
      // Without one the keyboard follows the pointer, and the focus is given.
      ASSERT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", centre[0], centre[1],
                                         "windowfocus", "--sync", window}));
    }
    ASSERT_TRUE(WaitUntil([] {
      GtkWidget* dialog = test_x11::FindChooser();
      return dialog && test_x11::TakesKeys(dialog);
    })) << "the chooser never took the keyboard";
    ASSERT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "type", "--delay", "120", typed.string()}));
    ASSERT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "key", "Return"}));
    ASSERT_TRUE(WaitUntil([] { return test_x11::FindChooser() == nullptr; })) << "Enter did not close the chooser";
  }

  // The pictures listed, their information read, and the main window takes
  // input again (the next click must not land on a window still busy).
  bool Added(int count) {
    return WaitUntil([&] {
      return main_->GetStore().GetCount() == count && main_->GetEventQueue()->GetCount() == 0;
    }) && MainWindowAnswers();
  }

  std::wstring OutputBoxText() {
    std::wstring text;
    OnUi([&] { text = main_->FindChildByName(L"edit_output")->GetWindowText().c_str(); });
    return text;
  }

  std::vector<std::wstring> ListedPictures() {
    std::vector<std::wstring> paths;
    OnUi([&] {
      for (int i = 0; i < main_->GetStore().GetCount(); ++i)
        paths.push_back(main_->GetStore().GetAt(i).sourcePath.c_str());
    });
    return paths;
  }
};

// A file, a folder and an output folder holding one folder (the program's own
// from an earlier batch, which GTK's completion would add to the typed path).
TEST_P(ChooserRoadTest, EachChooserTakesExactlyTheTypedPath) {
  const fs::path single = home_.root / "single";
  const fs::path picture = single / "only.bmp";
  WriteBmp(picture, 5, 5);
  const fs::path results = home_.root / "results";
  fs::create_directories(results / fs::path(u8"Orvalo图片无损放大器"));
  const int code = RunWithUser([&] {
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainHwnd_) && IsWindowEnabled(mainHwnd_); }));
    ASSERT_NO_FATAL_FAILURE(TypeIntoChooser(L"btn_addFile", picture));
    ASSERT_TRUE(Added(1)) << "the typed file was not added";
    EXPECT_EQ(ListedPictures(), std::vector<std::wstring>{picture.wstring()});

    ASSERT_NO_FATAL_FAILURE(TypeIntoChooser(L"btn_addFolder", files_[0].parent_path()));
    ASSERT_TRUE(Added(1 + static_cast<int>(files_.size()))) << "the pictures of the typed folder were not added";

    ASSERT_NO_FATAL_FAILURE(TypeIntoChooser(L"btn_selectOutpath", results));
    EXPECT_EQ(results.wstring(), OutputBoxText());
    CloseProgram();
  });
  EXPECT_EQ(1, code);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChooserRoadTest, ::testing::Values(Driver::Gtk, Driver::GtkOpenbox), DriverName);

}  // namespace
