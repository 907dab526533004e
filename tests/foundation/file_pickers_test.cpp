/*
 * Checks the recursive folder walk and the file and folder pickers without showing a dialog: a
 * hook on the GTK chooser returns scripted paths and records each request. The fixture builds a
 * temporary tree with a plain file, a hidden file, a file with a non-ASCII name in a subfolder,
 * and a folder link back to that subfolder. The picker tests check both the list each picker fills
 * from the answer and the request it made: title, filters and whether folders or several items may
 * be chosen. An empty answer stands for a cancelled dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_support.h"

#include "foundation/FilePickers.h"
#include "win32/shell_dialogs.h"
#include "win32/win32_testing.h"

namespace {

using SOUI::SStringW;

// Copying to std::wstring and sorting makes the comparisons independent of the order in which the
// list was filled.
std::vector<std::wstring> Sorted(const SStringWList& list) {
  std::vector<std::wstring> out;
  for (const SStringW& s : list) out.push_back(s.c_str());
  std::sort(out.begin(), out.end());
  return out;
}

// Answers every chooser with `answer` and records the requests.
struct ScriptedChooser {
  // The hook captures this, so the chooser must stay where it was built while it is installed; the
  // destructor removes the hook so later tests see no scripted answers.
  explicit ScriptedChooser(std::vector<std::wstring> answer) {
    SetGtkChooseFilesHook([this, answer](const GtkChooseFilesRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  ~ScriptedChooser() { SetGtkChooseFilesHook(nullptr); }
  std::vector<GtkChooseFilesRequest> requests;
};

class FilePickers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(t.path() + "/pics/sub");
    std::filesystem::create_directories(t.path() + "/empty");
    t.Write("pics/a.png");
    t.Write("pics/.hidden");
    t.Write("pics/sub/图.jpg");
    // A link back into the tree: a walk that followed it would list the subfolder's file twice.
    std::filesystem::create_directory_symlink(t.path() + "/pics/sub", t.path() + "/pics/loop");
    base = t.wpath();
  }
  TempDir t;
  std::wstring base;
};

TEST_F(FilePickers, AddPathRecursiveWalksFoldersWithoutFollowingLinks) {
  SStringWList list;
  AddPathRecursive((base + L"/pics/a.png").c_str(), list);
  EXPECT_EQ((std::vector<std::wstring>{base + L"/pics/a.png"}), Sorted(list));

  list.RemoveAll();
  // A folder with nothing in it adds nothing.
  AddPathRecursive((base + L"/empty").c_str(), list);
  EXPECT_TRUE(list.IsEmpty());

  list.RemoveAll();
  // With a trailing slash the folder is still walked; the hidden file is included, the link is
  // listed as an entry of its own rather than entered, folders themselves are not listed, and the
  // file under sub appears once.
  AddPathRecursive((base + L"/pics/").c_str(), list);
  EXPECT_EQ((std::vector<std::wstring>{base + L"/pics/.hidden", base + L"/pics/a.png", base + L"/pics/loop",
                                       base + L"/pics/sub/图.jpg"}),
            Sorted(list));
}

TEST_F(FilePickers, PickFilesOneAndSeveral) {
  {
    ScriptedChooser chooser({base + L"/pics/a.png"});
    SStringWList list;
    PickFiles(list, nullptr);
    EXPECT_EQ((std::vector<std::wstring>{base + L"/pics/a.png"}), Sorted(list));
    ASSERT_EQ(1u, chooser.requests.size());
    EXPECT_TRUE(chooser.requests[0].multiple);
    EXPECT_FALSE(chooser.requests[0].folders);
    // Six filters are offered, the first for all files and the sixth for "*.flv".
    ASSERT_EQ(6u, chooser.requests[0].filters.size());
    EXPECT_EQ(L"All file (*.*)", chooser.requests[0].filters[0].name);
    EXPECT_EQ(L"*.flv", chooser.requests[0].filters[5].patterns);
  }
  {
    // The answered paths need not exist; each is added as returned.
    ScriptedChooser chooser({base + L"/x/1.png", base + L"/x/2.png", base + L"/x/3.png"});
    SStringWList list;
    PickFiles(list, nullptr);
    EXPECT_EQ((std::vector<std::wstring>{base + L"/x/1.png", base + L"/x/2.png", base + L"/x/3.png"}), Sorted(list));
  }
  {
    // A cancelled chooser leaves the list empty.
    ScriptedChooser chooser({});
    SStringWList list;
    PickFiles(list, nullptr);
    EXPECT_TRUE(list.IsEmpty());
  }
}

// The chooser's recent and search views return files from several folders:
// each path comes back as chosen.
TEST_F(FilePickers, PickFilesFromSeveralFolders) {
  const std::vector<std::vector<std::wstring>> answers = {
      {base + L"/x/1.png", base + L"/y/z/2.png"},
      {base + L"/x/1.png", base + L"/x/sub/2.png", base + L"/xy/3.png"},
      {L"/1.png", base + L"/2.png"},
  };
  for (const std::vector<std::wstring>& answer : answers) {
    ScriptedChooser chooser(answer);
    SStringWList list;
    PickFiles(list, nullptr);
    std::vector<std::wstring> sorted = answer;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Sorted(list));
  }
}

// Each picker says what it picks.
TEST_F(FilePickers, PickersAreTitled) {
  ScriptedChooser chooser({});
  SStringWList list;
  SStringW folder;
  PickFiles(list, nullptr);
  PickFoldersRecursive(list, nullptr);
  PickFolder(folder, nullptr);
  ASSERT_EQ(3u, chooser.requests.size());
  // Files and folders get different titles; both folder pickers share one.
  EXPECT_EQ(L"选择文件", chooser.requests[0].title);
  EXPECT_EQ(L"选择文件夹", chooser.requests[1].title);
  EXPECT_EQ(L"选择文件夹", chooser.requests[2].title);
}

TEST_F(FilePickers, FolderPickers) {
  {
    // Each chosen folder is walked; the empty folder contributes nothing, so only the subfolder's
    // file is listed.
    ScriptedChooser chooser({base + L"/pics/sub", base + L"/empty"});
    SStringWList list;
    EXPECT_EQ(S_OK, PickFoldersRecursive(list, nullptr));
    EXPECT_EQ((std::vector<std::wstring>{base + L"/pics/sub/图.jpg"}), Sorted(list));
    EXPECT_TRUE(chooser.requests[0].folders);
    EXPECT_TRUE(chooser.requests[0].multiple);
  }
  {
    ScriptedChooser chooser({base + L"/pics"});
    SStringW folder = L"unchanged";
    EXPECT_EQ(S_OK, PickFolder(folder, nullptr));
    EXPECT_EQ(base + L"/pics", folder.c_str());
    EXPECT_FALSE(chooser.requests[0].multiple);
  }
  {
    ScriptedChooser chooser({});
    SStringW folder = L"unchanged";
    // A cancelled folder pick returns the cancelled HRESULT and leaves both the folder text and
    // the list untouched.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANCELLED), PickFolder(folder, nullptr));
    EXPECT_EQ(L"unchanged", folder);
    SStringWList list;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANCELLED), PickFoldersRecursive(list, nullptr));
    EXPECT_TRUE(list.IsEmpty());
  }
}

}  // namespace
