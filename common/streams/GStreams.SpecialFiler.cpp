#include "common/streams/GStreams.h"

#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/UpdateScope.h"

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
  // The items are read into a collection of the same item class first; only when the whole
  // list has been read do they replace the collection's items, so a read that fails leaves
  // the collection as it was.
  TCollection staged(Collection->GetItemClass());
  // Anything but a collection's tag (two NUL bytes are an empty list, not a collection) and
  // any first property but the item's class name are refused.
  FReader->CheckValue(TValueType::vaCollection);
  while (!FReader->EndOfList()) {
    FReader->ReadListBegin();
    if (FReader->ReadStr() != streammsg::SHiddenItemClass)
      throw EReadError(String(rtlconsts::SInvalidPropertyValue));
    const String className = FReader->ReadString();
    const TClass cls = FindClass(className);
    // Only the collection's own item family may be made from a stream.
    if (!cls->InheritsFrom(Collection->GetItemClass()))
      throw EReadError(rtlconsts::SInvalidStreamData, {className});
    // The item joins the staged collection as its creation completes; that collection owns it.
    TCollectionItem* item = NewInstance<TCollectionItem>(cls, &staged).release();
    while (!FReader->EndOfList()) FReader->ReadProperty(item);
    FReader->ReadListEnd();
  }
  FReader->ReadListEnd();
  TUpdateScope update(Collection);
  Collection->Clear();
  while (staged.GetCount() > 0) staged.GetItem(0)->SetCollection(Collection);
}

}  // namespace kv
