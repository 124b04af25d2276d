// The file and stream roads of a "GeneticProgram" document, shared by every reader-writer of
// one (the genetic-programming component and the program executor): each reads or writes the
// whole document and hands its root to the reader-writer's own LoadFromXML or SaveToXML.
//
// Thread-safety: the functions keep no state; the reader-writer is used by one thread at a time.
#pragma once

#include "evolution/KvGeneticProgramEngine.h"

namespace kv {

// Loads the file's document into Target; every failure, of the file or of Target's load,
// names the file in its message.
void LoadGeneticProgramFile(IKvGeneticProgramReaderWriter& Target, const String& FileName);
// Loads the stream's document into Target; the root is bound after the document is read.
void LoadGeneticProgramStream(IKvGeneticProgramReaderWriter& Target, TStream* Stream);
// Writes Source into a new document and that document to the stream, with Indented each
// element on a line of its own.
void SaveGeneticProgramStream(IKvGeneticProgramReaderWriter& Source, TStream* Stream, bool Indented = false);

}  // namespace kv
