/*
 * Tests LoadLibraryW with Windows module names. The name maps to a .so file in the program folder,
 * whether it ends in ".dll" in any case or has no extension. Absolute paths load as given, and a
 * missing module or symbol sets the Windows error code.
 */
#include <gtest/gtest.h>

#include "win32/errors.h"
#include "win32/modules.h"

namespace {

TEST(Modules, DllNameLoadsTheProgramFoldersSharedObject) {
  HMODULE m = LoadLibraryW(L"lumivex_test_module.dll");
  ASSERT_NE(nullptr, m);
  auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(m, "lumivex_test_answer")));
  ASSERT_NE(nullptr, answer);
  EXPECT_EQ(42, answer());
  SetLastError(0);
  EXPECT_EQ(nullptr, GetProcAddress(m, "missing_export"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
  EXPECT_TRUE(FreeLibrary(m));

  // Without ".dll", and by absolute path.
  HMODULE bare = LoadLibraryW(L"lumivex_test_module");
  ASSERT_NE(nullptr, bare);
  FreeLibrary(bare);
  // ModuleFileFor maps the name without loading it: upper-case ".DLL" still becomes ".so" under
  // ProgramFolder().
  std::string file = ModuleFileFor(L"lumivex_test_module.DLL");
  EXPECT_EQ(ProgramFolder() + "/lumivex_test_module.so", file);
  std::wstring abs(file.begin(), file.end());
  HMODULE byPath = LoadLibraryW(abs.c_str());
  EXPECT_NE(nullptr, byPath);
  FreeLibrary(byPath);
}

TEST(Modules, MissingModuleReportsModNotFound) {
  SetLastError(0);
  // The missing module reports the Windows code ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(nullptr, LoadLibraryW(L"no-such-module.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
  // A bare name never reaches the system's library search.
  EXPECT_EQ(nullptr, LoadLibraryW(L"libc.so.6"));
}

}  // namespace
