#include "atomicfile/WriteFileAtomically.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "atomicfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// A reader holding the old file (here a second link to it) keeps it whole;
// the new file is an ordinary one, and no temporary is left beside it.
TEST_F(WriteFileAtomicallyTest, ReplacesTheFileInsteadOfRewritingIt) {
  const fs::path target = dir_ / "result.png", old = dir_ / "old.png";
  std::ofstream(target) << "the old contents";
  fs::create_hard_link(target, old);
  const mode_t previous = umask(027);
  const std::string bytes(100000, 'x');
  const atomicfile::WriteResult result = atomicfile::WriteFileAtomically(target.string(), bytes.data(), bytes.size());
  umask(previous);

  EXPECT_FALSE(result.Failed()) << result.error;
  EXPECT_EQ(Read(target), bytes);
  EXPECT_EQ(Read(old), "the old contents");
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"old.png", "result.png"}));
}

struct FailureCase {
  const char* name;
  const char* target;  // inside the test folder, which holds the folder "busy" with a file in it
  int error;
  bool inFolder;
};

class WriteFailure : public WriteFileAtomicallyTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteFailure, ReportsTheStepAndLeavesWhatWasThere) {
  const FailureCase& c = GetParam();
  fs::create_directories(dir_ / "busy");
  std::ofstream(dir_ / "busy" / "inside") << "kept";
  const atomicfile::WriteResult result = atomicfile::WriteFileAtomically((dir_ / c.target).string(), "new", 3);

  EXPECT_EQ(result.error, c.error);
  EXPECT_EQ(result.inFolder, c.inFolder);
  EXPECT_EQ(Names(), std::vector<std::string>{"busy"});
  EXPECT_EQ(Read(dir_ / "busy" / "inside"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailure,
                         ::testing::Values(FailureCase{"MissingFolder", "missing/out.png", ENOENT, true},
                                           FailureCase{"FolderInTheWay", "busy", EISDIR, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
