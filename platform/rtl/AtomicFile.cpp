#include "platform/rtl/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

[[noreturn]] void RaiseCreate(const String& FileName, int Error) {
  throw EFCreateError(rtlconsts::SFCreateErrorEx, {FileName, SysErrorMessage(Error)});
}

// The temporary file of a save. A write the system refuses (a full disk, a file-size limit, an
// error of the device) raises EWriteError at once, naming the file saved and the system's
// reason; the plain stream would return the short count, and WriteBuffer would say no more
// than "Stream write error".
class TSaveStream final : public TFileStream {
 public:
  TSaveStream(const std::string& Temporary, const String& FileName)
      : TFileStream(Utf8ToString(Temporary), fmOpenWrite), FSaved(FileName) {}

  int64_t Write(const void* Buffer, int64_t Count) override {
    errno = 0;
    const int64_t written = TFileStream::Write(Buffer, Count);
    // The stream stops at the first write that fails, which left its reason in errno.
    if (written < Count)
      throw EWriteError(rtlconsts::SFWriteErrorEx, {FSaved, SysErrorMessage(errno != 0 ? errno : EIO)});
    return written;
  }

 private:
  String FSaved;
};

// The file a save replaces: Path itself, or the file its chain of symbolic links leads to (a
// link to a file that does not exist yet leads to that file). Replacing the link itself would
// turn it into a regular file and leave its target as it was.
std::string ResolveLinks(const String& FileName, std::string Path) {
  constexpr int kMaxLinks = 40;  // as the system's own limit on a chain of links
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(Path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Path;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(Path.c_str(), buffer.data(), buffer.size());
    if (n < 0) RaiseCreate(FileName, errno);
    std::string link(buffer.data(), static_cast<size_t>(n));
    if (link.empty()) RaiseCreate(FileName, ENOENT);
    // A relative link is relative to the folder that holds it.
    if (link.front() != '/') {
      const size_t slash = Path.rfind('/');
      if (slash != std::string::npos) link.insert(0, Path, 0, slash + 1);
    }
    Path = std::move(link);
  }
  RaiseCreate(FileName, ELOOP);
}

// What a save finds at the target's path: nothing yet, a regular file it may replace, or
// something else (a directory, a device, a FIFO, a socket, a link that appeared meanwhile) that
// it must not replace.
enum class TTargetKind { Missing, Regular, Other };

const char16_t* KindName(mode_t Mode) {
  if (S_ISDIR(Mode)) return u"a directory";
  if (S_ISCHR(Mode)) return u"a character device";
  if (S_ISBLK(Mode)) return u"a block device";
  if (S_ISFIFO(Mode)) return u"a FIFO";
  if (S_ISSOCK(Mode)) return u"a socket";
  if (S_ISLNK(Mode)) return u"a symbolic link";
  return u"not a plain file";
}

TTargetKind Inspect(const String& FileName, const std::string& Target, struct stat& St) {
  if (::lstat(Target.c_str(), &St) != 0) {
    if (errno == ENOENT) return TTargetKind::Missing;
    RaiseCreate(FileName, errno);
  }
  return S_ISREG(St.st_mode) ? TTargetKind::Regular : TTargetKind::Other;
}

[[noreturn]] void RaiseNotRegular(const String& FileName, mode_t Mode) {
  throw EFCreateError(rtlconsts::SFCreateErrorEx,
                      {FileName, String(u"Not a regular file (") + KindName(Mode) + u"); it is not replaced"});
}

// The folder part of Target ("." for a bare name) and the file name in it.
std::string FolderOf(const std::string& Target) {
  const size_t slash = Target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Target.substr(0, slash);
}

// The first Limit bytes of Name at most, cut before a UTF-8 continuation byte so that the
// copy holds whole characters.
std::string Shortened(const std::string& Name, size_t Limit) {
  if (Name.size() <= Limit) return Name;
  size_t cut = Limit;
  while (cut > 0 && (static_cast<unsigned char>(Name[cut]) & 0xC0) == 0x80) --cut;
  return Name.substr(0, cut);
}

// What the finished file takes over from the file it replaces.
struct TKeptAttributes {
  mode_t Mode = 0644;
  bool Replaces = false;  // a regular file is replaced: Owner and Group are its own
  uid_t Owner = 0;
  gid_t Group = 0;
};

// Creates a new, empty file beside Target named after it with a random tag, writable by its
// owner, and returns its name; Kept receives the permissions the finished file gets (those of
// the file it replaces, else those a new file gets) and the owner of the file it replaces.
// The name is "<target name>.save-<16 hex digits>.tmp"; where that would pass the folder's
// limit on a name's length (NAME_MAX), the copy of the target's name is shortened to fit.
std::string CreateTemporary(const String& FileName, const std::string& Target, TKeptAttributes& Kept) {
  const std::string folder = FolderOf(Target);
  const std::string base = Target.substr(Target.rfind('/') == std::string::npos ? 0 : Target.rfind('/') + 1);
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = 255;  // no limit reported: the common one
  constexpr size_t kAdded = sizeof(SaveTemporaryInfix) - 1 + 16 + sizeof(SaveTemporarySuffix) - 1;
  const size_t room = static_cast<size_t>(nameMax) > kAdded ? static_cast<size_t>(nameMax) - kAdded : 0;
  const std::string prefix = Target.substr(0, Target.size() - base.size()) + Shortened(base, room);
  std::random_device entropy;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint64_t tag = (uint64_t{entropy()} << 32) ^ entropy();
    std::string name = prefix + SaveTemporaryInfix + StringToUtf8(IntToHex(tag, 16)) + SaveTemporarySuffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      RaiseCreate(FileName, errno);
    }
    struct stat st;
    if (::stat(Target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      Kept.Mode = st.st_mode & 07777;
      Kept.Replaces = true;
      Kept.Owner = st.st_uid;
      Kept.Group = st.st_gid;
    } else if (::fstat(fd, &st) == 0) {
      Kept.Mode = st.st_mode & 07777;
    } else {
      Kept.Mode = 0644;
    }
    // Writable while it is written, whatever the final permissions are.
    (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return name;
  }
  RaiseCreate(FileName, EEXIST);
}

// Renames Temporary over Target when Target is (still) a regular file or missing. A name that
// was missing is taken with RENAME_NOREPLACE, so that a FIFO or device made there meanwhile is
// not replaced; what remains open is the moment between the last look at a regular file and the
// rename, which only someone who may already change the folder at will can use.
void Replace(const String& FileName, const std::string& Temporary, const std::string& Target) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st;
    switch (Inspect(FileName, Target, st)) {
      case TTargetKind::Other:
        RaiseNotRegular(FileName, st.st_mode);
      case TTargetKind::Regular:
        if (::rename(Temporary.c_str(), Target.c_str()) != 0) RaiseCreate(FileName, errno);
        return;
      case TTargetKind::Missing:
        if (::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) == 0) return;
        if (errno == EEXIST) continue;  // something appeared: look at it again
        if (errno != EINVAL && errno != ENOSYS) RaiseCreate(FileName, errno);
        // A file system without RENAME_NOREPLACE: the plain rename after the look above.
        if (::rename(Temporary.c_str(), Target.c_str()) != 0) RaiseCreate(FileName, errno);
        return;
    }
  }
  RaiseCreate(FileName, EEXIST);
}

// Makes the rename in Folder durable: a crash of the machine after the save returns keeps the
// new name. A file system that cannot sync a folder (EINVAL) is left as it is.
void SyncFolder(const String& FileName, const std::string& Folder) {
  const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseCreate(FileName, errno);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL) RaiseCreate(FileName, error);
}

}  // namespace

void WriteFileAtomically(const String& FileName, const std::function<void(TStream* Stream)>& Write) {
  if (FileName.empty() || FileName.find(u'\0') != String::npos) RaiseCreate(FileName, EINVAL);
  const std::string target = ResolveLinks(FileName, StringToUtf8(FileName));
  {
    struct stat st;
    if (Inspect(FileName, target, st) == TTargetKind::Other) RaiseNotRegular(FileName, st.st_mode);
  }
  // A file the caller may not write is not replaced, as writing it in place would fail.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) RaiseCreate(FileName, errno);
  TKeptAttributes kept;
  const std::string temporary = CreateTemporary(FileName, target, kept);
  try {
    {
      TSaveStream stream(temporary, FileName);
      Write(&stream);
      // The replaced file's owner and group, where the caller may give them (the superuser,
      // or an owner giving a group of its own); otherwise the new file is the caller's. Before
      // the permissions, as a change of owner clears the set-user and set-group bits.
      if (kept.Replaces && ::fchown(stream.Handle(), kept.Owner, kept.Group) != 0 && errno != EPERM)
        RaiseCreate(FileName, errno);
      if (::fsync(stream.Handle()) != 0) RaiseCreate(FileName, errno);
    }
    if (::chmod(temporary.c_str(), kept.Mode) != 0) RaiseCreate(FileName, errno);
    Replace(FileName, temporary, target);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  SyncFolder(FileName, FolderOf(target));
}

}  // namespace kv
