#include "platform/rtl/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

[[noreturn]] void RaiseCreate(const String& FileName, int Error) {
  throw EFCreateError(rtlconsts::SFCreateErrorEx, {FileName, SysErrorMessage(Error)});
}

// Creates a new, empty file named after Target with a random suffix and returns its name.
std::string CreateTemporary(const String& FileName, const std::string& Target) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint64_t tag = (uint64_t{entropy()} << 32) ^ entropy();
    std::string name = Target + ".tmp" + StringToUtf8(IntToHex(tag, 16));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      RaiseCreate(FileName, errno);
    }
    struct stat st;
    if (::stat(Target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, st.st_mode & 07777);
    ::close(fd);
    return name;
  }
  RaiseCreate(FileName, EEXIST);
}

}  // namespace

void WriteFileAtomically(const String& FileName, const std::function<void(TStream* Stream)>& Write) {
  if (FileName.empty() || FileName.find(u'\0') != String::npos) RaiseCreate(FileName, EINVAL);
  const std::string target = StringToUtf8(FileName);
  const std::string temporary = CreateTemporary(FileName, target);
  try {
    {
      TFileStream stream(Utf8ToString(temporary), fmOpenWrite);
      Write(&stream);
      if (::fsync(stream.Handle()) != 0) throw EWriteError(String(rtlconsts::SWriteError));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) RaiseCreate(FileName, errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace kv
