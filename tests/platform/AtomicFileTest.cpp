#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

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
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("atomic_file_test_" + std::to_string(::getpid()));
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
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("atomic_file_readonly_" + std::to_string(::getpid()));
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

namespace {

// A fresh folder under the test's temporary directory, removed again at the end.
class AtomicFileFolder : public testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::path(testing::TempDir()) /
          ("atomic_file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path Dir;
};

}  // namespace

// Only regular files are replaced: every other kind of node is refused with a message naming
// the file, before anything is written, and stays what it was. A link is followed to its
// target, so a link to a FIFO is refused too.
TEST_F(AtomicFileFolder, RefusesEverythingButARegularFile) {
  const auto fifo = Dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = Dir / "folder";
  std::filesystem::create_directory(folder);
  const auto socketPath = Dir / "sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  const auto linkToFifo = Dir / "link";
  std::filesystem::create_symlink("pipe", linkToFifo);
  std::vector<std::pair<std::filesystem::path, mode_t>> cases = {
      {fifo, S_IFIFO}, {folder, S_IFDIR}, {socketPath, S_IFSOCK}, {linkToFifo, S_IFIFO}};
  // A device node of our own (the null device's numbers), where the system lets us make one.
  const auto device = Dir / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) cases.emplace_back(device, S_IFCHR);

  for (const auto& [path, kind] : cases) {
    SCOPED_TRACE(path.string());
    const String name = Utf8ToString(path.string());
    bool written = false;
    try {
      WriteFileAtomically(name, [&](TStream* s) {
        written = true;
        s->WriteBuffer("new", 3);
      });
      ADD_FAILURE() << "replaced";
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message().find(u"\"" + name + u"\""), String::npos) << e.what();
      EXPECT_NE(e.Message().find(u"Not a regular file"), String::npos) << e.what();
    }
    EXPECT_FALSE(written);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, kind);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(linkToFifo));
  std::vector<std::string> expected = {"folder", "link", "pipe", "sock"};
  if (std::filesystem::exists(device)) expected.insert(expected.begin() + 2, "null");
  EXPECT_EQ(Entries(), expected);
}

// A link to a regular file saves to that file and stays a link; the temporary file lives beside
// the file written, under the recognisable name, and is gone once the save ends either way.
TEST_F(AtomicFileFolder, WritesThroughLinksAndNamesItsTemporaryFileRecognisably) {
  const auto target = Dir / "data.xml";
  std::ofstream(target) << "old";
  const auto link = Dir / "current.xml";
  std::filesystem::create_symlink("data.xml", link);
  const std::regex temporaryName(R"(data\.xml\.save-[0-9A-F]{16}\.tmp)");

  std::vector<std::string> during;
  WriteFileAtomically(Utf8ToString(link.string()), [&](TStream* s) {
    during = Entries();
    s->WriteBuffer("new", 3);
  });
  ASSERT_EQ(during.size(), 3u);
  EXPECT_EQ(during[0], "current.xml");
  EXPECT_EQ(during[1], "data.xml");
  EXPECT_TRUE(std::regex_match(during[2], temporaryName)) << during[2];
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"current.xml", "data.xml"}));

  EXPECT_THROW(WriteFileAtomically(Utf8ToString(target.string()),
                                   [&](TStream*) {
                                     ASSERT_EQ(Entries().size(), 3u);
                                     throw EWriteError(u"interrupted");
                                   }),
               EWriteError);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"current.xml", "data.xml"}));
  EXPECT_EQ(Slurp(target), "new");
}

// Names up to the file system's limit save: the temporary name cuts the copy of the target's
// name (on a character boundary) so that it stays within NAME_MAX, and a failed save leaves
// the long-named target as it was.
TEST_F(AtomicFileFolder, NamesAtTheLengthLimitSave) {
  const long nameMax = ::pathconf(Dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 30);
  std::string accented;
  while (accented.size() + 2 <= static_cast<size_t>(nameMax)) accented += "\xC3\xA9";  // é
  for (const std::string& base : {std::string(240, 'n'), std::string(static_cast<size_t>(nameMax), 'm'), accented}) {
    SCOPED_TRACE(base.size());
    const auto target = Dir / base;
    std::ofstream(target) << "old";
    std::string temporary;
    WriteFileAtomically(Utf8ToString(target.string()), [&](TStream* s) {
      for (const std::string& e : Entries())
        if (e != base) temporary = e;
      s->WriteBuffer("new", 3);
    });
    EXPECT_EQ(Slurp(target), "new");
    ASSERT_FALSE(temporary.empty());
    EXPECT_LE(temporary.size(), static_cast<size_t>(nameMax));
    const size_t infix = temporary.rfind(SaveTemporaryInfix);
    ASSERT_NE(infix, std::string::npos);
    EXPECT_EQ(base.compare(0, infix, temporary, 0, infix), 0) << "the temporary name starts with the target's";
    EXPECT_EQ(Utf8ToString(temporary.substr(0, infix)).size() * (base == accented ? 2 : 1), infix)
        << "whole characters only";

    EXPECT_THROW(WriteFileAtomically(Utf8ToString(target.string()),
                                     [](TStream* s) {
                                       s->WriteBuffer("partial", 7);
                                       throw EWriteError(u"interrupted");
                                     }),
                 EWriteError);
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{base});
    std::filesystem::remove(target);
  }
}

// The replaced file keeps its owner and group as well as its permissions (the superuser may
// give them; others keep theirs).
TEST_F(AtomicFileFolder, KeepsTheReplacedFilesOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another owner";
  const auto target = Dir / "owned.txt";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chown(target.c_str(), 4321, 5432), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  WriteFileAtomically(Utf8ToString(target.string()), [](TStream* s) { s->WriteBuffer("new", 3); });
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 5432u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(target), "new");
  // A new file is the caller's.
  const auto fresh = Dir / "fresh.txt";
  WriteFileAtomically(Utf8ToString(fresh.string()), [](TStream* s) { s->WriteBuffer("x", 1); });
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// A save whose writes the system refuses part-way (here the process's file-size limit, as a
// full disk would) raises EWriteError naming the file saved and the system's reason, and
// leaves the old file as it was with no temporary file beside it. The limit is set in a child
// process, which reports what the save raised through a pipe.
TEST_F(AtomicFileFolder, AWriteTheSystemRefusesNamesTheFileAndTheCause) {
  const auto target = Dir / "limited.xml";
  std::ofstream(target) << "old";
  const String name = Utf8ToString(target.string());
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    // Past the limit a write fails with EFBIG instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    int code = 3;
    std::string text;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      code = 4;
    } else {
      try {
        WriteFileAtomically(name, [](TStream* s) {
          const std::string block(1000, 'x');
          for (int i = 0; i < 64; ++i) s->WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
        });
        code = 1;
      } catch (const EWriteError& e) {
        text = e.what();
        code = 0;
      } catch (const std::exception& e) {
        text = e.what();
        code = 2;
      }
    }
    (void)!::write(report[1], text.data(), text.size());
    ::_exit(code);
  }
  ::close(report[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: another exception, 4: no limit; " << text;
  EXPECT_EQ(text, "Cannot write file \"" + target.string() + "\". " + StringToUtf8(SysErrorMessage(EFBIG)));
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"limited.xml"});
}
