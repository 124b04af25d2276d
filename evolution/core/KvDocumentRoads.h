// The file and stream roads of the components' documents, one copy for every kind of root:
// a load reads the whole document, binds its root and hands it to the reader's LoadFromXML; a
// save fills a new document through the writer's SaveToXML and writes it out. The root's
// document functions (New, Get, Load: see platform/xml/XMLBinding.h) choose the kind.
//
// Thread-safety: the functions keep no state; the reader or writer is used by one thread at
// a time.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/XMLBinding.h"

namespace kv {

// Loads the file's document into Reader; every failure, of the file or of Reader's load,
// names the file in its message.
template <class I, class R>
void LoadDocumentFile(R& Reader, const String& FileName, TIntf<I> (*LoadRoot)(const String&)) {
  try {
    Reader.LoadFromXML(LoadRoot(FileName));
  } catch (Exception& e) {
    NameFileInMessage(e, FileName);
    throw;
  }
}

// Loads the stream's document into Reader: the document of a new root takes the stream's
// content, and its root is then bound again.
template <class I, class R>
void LoadDocumentStream(R& Reader, TStream* Stream, TIntf<I> (*NewRoot)(),
                        TIntf<I> (*GetRoot)(const TIntf<IXMLDocument>&)) {
  CheckArgumentNotNil(Stream);
  const TIntf<IXMLDocument> doc = NewRoot()->GetOwnerDocument();
  doc->LoadFromStream(Stream);
  Reader.LoadFromXML(GetRoot(doc));
}

// Writes Writer into a new document and that document to the stream, with Indented each
// element on a line of its own.
template <class I, class W>
void SaveDocumentStream(W& Writer, TStream* Stream, TIntf<I> (*NewRoot)(), bool Indented = false) {
  CheckArgumentNotNil(Stream);
  const TIntf<I> root = NewRoot();
  const TIntf<IXMLDocument> doc = root->GetOwnerDocument();
  if (Indented) doc->SetOptions(doc->GetOptions() + TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
  Writer.SaveToXML(root);
  doc->SaveToStream(Stream);
}

}  // namespace kv
