/*
 * Tests the known-folder lookups. Local app data comes from XDG_DATA_HOME when it is absolute and
 * not the root, else from HOME plus .local/share, and from neither when HOME is unset or the root.
 * Downloads and Desktop come from user-dirs.dirs under XDG_CONFIG_HOME, with $HOME expanded. Item
 * lists turn back into the same path, and KF_FLAG_CREATE makes the folder.
 */
#include <gtest/gtest.h>

#include "../support/test_support.h"
#include "win32/folders.h"

namespace {

std::wstring Known(REFKNOWNFOLDERID id) {
  PWSTR p = nullptr;
  HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &p);
  std::wstring out = SUCCEEDED(hr) && p ? p : L"<none>";
  CoTaskMemFree(p);
  return out;
}

// Asks the older CSIDL call for the same folder, so each case checks that both lookups agree.
std::wstring LocalAppData() {
  wchar_t buf[MAX_PATH];
  return SHGetSpecialFolderPathW(nullptr, buf, CSIDL_LOCAL_APPDATA, FALSE) ? buf : L"<none>";
}

TEST(KnownFolders, LocalAppDataFollowsXdgThenHomeAndNeverTheRoot) {
  struct Case {
    const char* xdg;
    const char* home;
    const wchar_t* expected;
  } cases[] = {
      {"/data/x", "/home/u", L"/data/x"},
      {"/data/x/", "/home/u", L"/data/x"},
      {"relative", "/home/u", L"/home/u/.local/share"},  // ignored, as the XDG rules say
      {"", "/home/u", L"/home/u/.local/share"},
      {nullptr, "/home/u", L"/home/u/.local/share"},
      {"/", "/home/u", L"/home/u/.local/share"},
      {nullptr, nullptr, L"<none>"},
      {nullptr, "/", L"<none>"},
  };
  // Both variables are set afresh on each pass. nullptr stands for an unset variable, as the
  // failure message prints it.
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(c.expected, LocalAppData()) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    EXPECT_EQ(c.expected, Known(FOLDERID_LocalAppData));
  }
}

TEST(KnownFolders, DownloadsFromUserDirs) {
  TempDir t;
  ScopedEnv home("HOME", "/home/u");
  ScopedEnv config("XDG_CONFIG_HOME", t.path().c_str());
  // With no user-dirs.dirs file, the default is HOME plus Downloads.
  EXPECT_EQ(L"/home/u/Downloads", Known(FOLDERID_Downloads));

  // The comment line is skipped and $HOME inside the quotes is replaced. The Desktop entry also
  // answers CSIDL_DESKTOP.
  t.Write("user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
  EXPECT_EQ(L"/home/u/下载", Known(FOLDERID_Downloads));
  wchar_t buf[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buf, CSIDL_DESKTOP, FALSE));
  EXPECT_STREQ(L"/home/u/Desk", buf);

  // The rewritten file changes the answer, so no earlier read is kept. An absolute value is used
  // as it stands.
  t.Write("user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n");
  EXPECT_EQ(L"/srv/dl", Known(FOLDERID_Downloads));

  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(L"<none>", Known(FOLDERID_Downloads));
}

TEST(KnownFolders, ItemListsAndCreation) {
  TempDir t;
  std::string data = t.path() + "/deep/share";
  ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
  LPITEMIDLIST list = nullptr;
  // The item list turns back into exactly the XDG_DATA_HOME path.
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list));
  wchar_t buf[MAX_PATH];
  EXPECT_TRUE(SHGetPathFromIDListW(list, buf));
  ILFree(list);
  EXPECT_EQ(std::filesystem::path(data).wstring(), buf);

  // The lookups above did not create the folder. Only KF_FLAG_CREATE does, and it makes the
  // missing parent "deep" as well.
  EXPECT_FALSE(std::filesystem::exists(data));
  PWSTR p = nullptr;
  ASSERT_EQ(S_OK, SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &p));
  CoTaskMemFree(p);
  EXPECT_TRUE(std::filesystem::is_directory(data));
}

}  // namespace
