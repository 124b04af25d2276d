#include "common/streams/FilerHelper.h"

#include <memory>

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
void CheckInstance(const TPersistent* Instance) {
  if (!Instance) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
}

// A copy of Instance to read into, so that a read that fails half-way leaves Instance as it
// was: a new object of its class assigned from it. Nil for a component (a copy would join its
// owner) and for a class that cannot be made or copied that way: such an object is read in
// place.
std::unique_ptr<TPersistent> StandInFor(TPersistent* Instance) {
  if (Instance->Is<TComponent>()) return nullptr;
  try {
    return ClonePersistentClass(Instance, Instance->ClassType());
  } catch (const Exception&) {
    return nullptr;
  }
}

// Reads properties until the end of the list into the stand-in (or Instance itself); false
// when the list was empty.
bool ReadPropertiesInto(TReader* Reader, TPersistent* Target) {
  bool any = false;
  for (; !Reader->EndOfList(); any = true) Reader->ReadProperty(Target);
  return any;
}
}  // namespace

void TWriterHelper::WriteRootPersistent(TPersistent* Instance) {
  CheckInstance(Instance);
  FWriter->WriteSignature();
  FWriter->WriteUTF8Str(Instance->ClassName());
  FWriter->WriteUTF8Str(u"");
  WritePropertiesOnly(Instance);
  FWriter->WriteListEnd();
  FWriter->WriteListEnd();
}

void TWriterHelper::WritePropertiesOnly(TPersistent* Instance) {
  CheckInstance(Instance);
  // The writer's own property pass: published properties of every kind but the unknown and
  // event kinds whose stored rule holds, then Instance->DefineProperties.
  FWriter->WriteProperties(Instance);
}

void TWriterHelper::WritePersistent(TPersistent* Instance) {
  CheckInstance(Instance);
  FWriter->WriteValue(TValueType::vaCollection);
  FWriter->WriteListBegin();
  FWriter->WriteProperties(Instance);
  FWriter->WriteListEnd();
  FWriter->WriteListEnd();
}

void TReaderHelper::ReadRootPersistent(TPersistent* Instance) {
  CheckInstance(Instance);
  FReader->ReadSignature();
  const String className = FReader->ReadStr();
  if (className != Instance->ClassName())
    throw EReadError(streammsg::SClassNameMismatch, {className, Instance->ClassName()});
  FReader->ReadStr();  // the object name
  const std::unique_ptr<TPersistent> standIn = StandInFor(Instance);
  const bool read = ReadPropertiesInto(FReader, standIn ? standIn.get() : Instance);
  FReader->ReadListEnd();
  FReader->ReadListEnd();
  // An empty property list changes nothing: the object keeps its very contents.
  if (standIn && read) Instance->Assign(standIn.get());
}

void TReaderHelper::ReadPersistent(TPersistent* Instance) {
  CheckInstance(Instance);
  FReader->CheckValue(TValueType::vaCollection);
  FReader->ReadListBegin();
  const std::unique_ptr<TPersistent> standIn = StandInFor(Instance);
  const bool read = ReadPropertiesInto(FReader, standIn ? standIn.get() : Instance);
  FReader->ReadListEnd();
  FReader->ReadListEnd();
  // An empty property list changes nothing: the object keeps its very contents.
  if (standIn && read) Instance->Assign(standIn.get());
}

}  // namespace kv
