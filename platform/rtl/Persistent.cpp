/*
 * Copies one object into another by asking the target first, then the source, and raises
 * EConvertError when neither overrides its step.
 */
#include "platform/rtl/Persistent.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

void TPersistent::Assign(TPersistent* Source) {
  if (Source == this) return;
  DoAssign(Source);
}

void TPersistent::DoAssign(TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

// The error is raised on Dest, so its message names this object's class as source and Dest's as
// target.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  String source = Source ? Source->ClassName() : String(u"nil");
  throw EConvertError(rtlconsts::SAssignError, {source, ClassName()});
}

String TPersistent::GetNamePath() { return ClassName(); }

void TPersistent::DefineProperties(TFiler*) {}

}  // namespace kv
