#include "common/streams/FilerHelper.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
void CheckInstance(const TPersistent* Instance) {
  if (!Instance) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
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
  while (!FReader->EndOfList()) FReader->ReadProperty(Instance);
  FReader->ReadListEnd();
  FReader->ReadListEnd();
}

void TReaderHelper::ReadPersistent(TPersistent* Instance) {
  CheckInstance(Instance);
  FReader->CheckValue(TValueType::vaCollection);
  FReader->ReadListBegin();
  while (!FReader->EndOfList()) FReader->ReadProperty(Instance);
  FReader->ReadListEnd();
  FReader->ReadListEnd();
}

}  // namespace kv
