#include "atomicfile/WriteFileAtomically.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/test_support.h"

namespace fs = std::filesystem;

namespace {

class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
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

  TempDir temp_;
  fs::path dir_{temp_.path()};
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

// Names up to the file system's limit work: the temporary name must not be
// longer than the final one.
TEST_F(WriteFileAtomicallyTest, WritesANameAtTheFileSystemsLimit) {
  const std::string name = std::string(255 - 4, 'n') + ".png";
  const atomicfile::WriteResult result = atomicfile::WriteFileAtomically((dir_ / name).string(), "abc", 3);
  EXPECT_FALSE(result.Failed()) << std::strerror(result.error);
  EXPECT_EQ(Read(dir_ / name), "abc");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

// A process killed in the middle of a write leaves nothing in the user's
// folder: neither a part of the result nor a temporary file. The file-size
// limit kills the writer (SIGXFSZ) deterministically after its first bytes.
TEST_F(WriteFileAtomicallyTest, AWriterKilledMidWayLeavesNoLitter) {
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "over an existing file" : "a new file");
    const fs::path target = dir_ / "result.png";
    if (replacing) std::ofstream(target) << "the old contents";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      const std::string bytes(1 << 20, 'x');
      atomicfile::WriteFileAtomically(target.string(), bytes.data(), bytes.size());
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was expected to be killed";
    EXPECT_EQ(Names(), replacing ? std::vector<std::string>{"result.png"} : std::vector<std::string>{});
    if (replacing) {
      EXPECT_EQ(Read(target), "the old contents");
    }
    fs::remove(target);
  }
}

// The probe meets what a real write there would meet, and leaves nothing.
TEST_F(WriteFileAtomicallyTest, TheFolderProbeFindsWhatAWriteWouldMeet) {
  fs::create_directories(dir_ / "busy");
  std::ofstream(dir_ / "afile") << "x";
  EXPECT_EQ(atomicfile::ProbeFolderForWrite(dir_.string(), 65536), 0);
  EXPECT_EQ(atomicfile::ProbeFolderForWrite((dir_ / "busy").string() + "/", 65536), 0);
  EXPECT_EQ(atomicfile::ProbeFolderForWrite((dir_ / "missing").string(), 65536), ENOENT);
  EXPECT_EQ(atomicfile::ProbeFolderForWrite((dir_ / "afile").string(), 65536), ENOTDIR);
  // A limit on file sizes fails the probe as a full disk would.
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  const rlimit small{1024, previous.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int limited = atomicfile::ProbeFolderForWrite(dir_.string(), 65536);
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(limited, EFBIG);
  EXPECT_EQ(Names(), (std::vector<std::string>{"afile", "busy"}));
}

}  // namespace
