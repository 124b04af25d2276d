#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(AtomicFile, ReplacesOnSuccessAndKeepsTheOldFileOnFailure) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "atomic_file_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path target = dir / "data.txt";
  const String name = Utf8ToString(target.string());
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);

  EXPECT_THROW(WriteFileAtomically(name,
                                   [](TStream* s) {
                                     s->WriteBuffer("partial", 7);
                                     throw EWriteError(u"disk full");
                                   }),
               EWriteError);
  EXPECT_EQ(Slurp(target), "old");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  WriteFileAtomically(name, [](TStream* s) { s->WriteBuffer("new", 3); });
  EXPECT_EQ(Slurp(target), "new");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_THROW(WriteFileAtomically(Utf8ToString((dir / "missing" / "x.txt").string()), [](TStream*) {}), EFCreateError);
  std::filesystem::remove_all(dir);
}

TEST(AtomicFile, AReadOnlyTargetIsRefusedByItsOwnName) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "atomic_file_readonly";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path target = dir / "locked.txt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0444);
  const String name = Utf8ToString(target.string());
  try {
    WriteFileAtomically(name, [](TStream* s) { s->WriteBuffer("new", 3); });
    FAIL() << "a read-only file was replaced";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(u"\"" + name + u"\""), String::npos);
  }
  EXPECT_EQ(Slurp(target), "old");
  std::filesystem::remove_all(dir);
}
