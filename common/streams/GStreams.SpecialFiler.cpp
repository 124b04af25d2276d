#include "common/streams/GStreams.h"

#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

void TGSpecialFiler::WriteCollection(TCollection* Value) {
  if (!FWriter) throw EStreamError(String(streammsg::SNoWriter));
  FWriter->WriteValue(TValueType::vaCollection);
  if (Value)
    for (Integer i = 0; i < Value->GetCount(); ++i) {
      TCollectionItem* item = Value->GetItem(i);
      FWriter->WriteListBegin();
      FWriter->WritePropName(streammsg::SHiddenItemClass);
      FWriter->WriteString(item->ClassName());
      FWriter->WriteProperties(item);
      FWriter->WriteListEnd();
    }
  FWriter->WriteListEnd();
}

void TGSpecialFiler::ReadCollection(TCollection* Collection) {
  if (!FReader) throw EStreamError(String(streammsg::SNoReader));
  if (!Collection) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  struct TUpdate {
    TCollection* C;
    ~TUpdate() { C->EndUpdate(); }
  };
  Collection->BeginUpdate();
  TUpdate update{Collection};
  Collection->Clear();
  FReader->ReadValue();
  while (!FReader->EndOfList()) {
    FReader->ReadListBegin();
    FReader->ReadStr();  // the hidden property's name
    const String className = FReader->ReadString();
    const TClass cls = FindClass(className);
    // Only the collection's own item family may be made from a stream.
    if (!cls->InheritsFrom(Collection->GetItemClass()))
      throw EReadError(rtlconsts::SInvalidStreamData, {className});
    // The item joins the collection as its creation completes; the collection owns it.
    TCollectionItem* item = NewInstance<TCollectionItem>(cls, Collection).release();
    while (!FReader->EndOfList()) FReader->ReadProperty(item);
    FReader->ReadListEnd();
  }
  FReader->ReadListEnd();
}

}  // namespace kv
