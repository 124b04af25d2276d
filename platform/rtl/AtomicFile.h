// Replacing a file's contents so that a failed save never destroys the old file: the new
// contents go to a temporary file beside the target, which is renamed over it only when the
// whole text has been written and flushed.
#pragma once

#include <functional>

#include "platform/rtl/Types.h"

namespace kv {

class TStream;

// Calls Write with a stream on a new temporary file in the target's folder, then replaces
// FileName by it (keeping the permissions of the file it replaces, and its owner and group
// where the caller may set them: as the superuser, or a group of the caller's own) and syncs
// the folder, so that the new name survives a crash of the machine once the call returns (a
// folder that fails to sync raises EFCreateError, the new contents then being in place but
// perhaps not yet durable). When FileName is a
// symbolic link, the file the link leads to is the target: the link stays a link. Only a
// regular file (or a name that does not exist yet) is replaced: a directory, a device, a FIFO
// or a socket is refused before anything is written, and again just before the rename. When
// Write raises, or the file cannot be written, the temporary file is removed, FileName is left
// as it was and the exception propagates. A write to the stream that the system refuses (a
// full disk, the process's file-size limit) raises EWriteError "Cannot write file \"%s\". %s"
// with FileName and the system's reason. A file that cannot be created or replaced (a target
// the caller may not write or one that is not a regular file included) raises EFCreateError
// "Cannot create file \"%s\". %s", naming FileName as the caller gave it.
//
// The temporary file is named "<target>.save-<16 hex digits>.tmp" (SaveTemporaryInfix and
// SaveTemporarySuffix); where that name would pass the folder's limit on the length of a name
// (NAME_MAX), the target's name in it is cut short to fit (never the folder). A process killed
// during a save leaves such a file beside the intact target, and it can be deleted.
inline constexpr char SaveTemporaryInfix[] = ".save-";
inline constexpr char SaveTemporarySuffix[] = ".tmp";
void WriteFileAtomically(const String& FileName, const std::function<void(TStream* Stream)>& Write);

}  // namespace kv
