/*
 * Carries a genetic program between a file or stream and a reader-writer, with an XML document in
 * between.
 */
#include "evolution/KvGPReaderWriter.h"

#include "evolution/documents/KvGeneticProgrammingXML.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

void LoadGeneticProgramFile(IKvGeneticProgramReaderWriter& Target, const String& FileName) {
  try {
    Target.LoadFromXML(LoadGeneticProgram(FileName));
  } catch (Exception& e) {
    NameFileInMessage(e, FileName);
    // A bare throw passes on the same exception object, so its derived type survives.
    throw;
  }
}

void LoadGeneticProgramStream(IKvGeneticProgramReaderWriter& Target, TStream* Stream) {
  // The document of a new root takes the stream's content; its root is then bound again.
  const TIntf<IXMLDocument> doc = NewGeneticProgram()->GetOwnerDocument();
  doc->LoadFromStream(Stream);
  Target.LoadFromXML(GetGeneticProgram(doc));
}

void SaveGeneticProgramStream(IKvGeneticProgramReaderWriter& Source, TStream* Stream, bool Indented) {
  const TIntf<IXMLGeneticProgram> root = NewGeneticProgram();
  const TIntf<IXMLDocument> doc = root->GetOwnerDocument();
  if (Indented) doc->SetOptions(doc->GetOptions() + TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
  // The whole tree is built before the stream is touched, so a failing SaveToXML leaves the stream
  // as it was.
  Source.SaveToXML(root);
  doc->SaveToStream(Stream);
}

}  // namespace kv
