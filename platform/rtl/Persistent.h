// TPersistent: objects that can be copied into one another with Assign/AssignTo and that
// take part in component streaming.
#pragma once

#include "platform/rtl/Objects.h"

namespace kv {

class TFiler;
class TReader;
class TWriter;

// Thread safety: holds no state; each descendant states its own rule.
class TPersistent : public TObject {
  KV_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object. Assigning an object to itself changes nothing. A nil or
  // unknown Source reaches Source->AssignTo(this) and finally raises EConvertError
  // "Cannot assign a <source class or nil> to a <target class>".
  void Assign(TPersistent* Source);

  // The object that owns this one, for name paths (nil by default).
  virtual TPersistent* GetOwner() { return nullptr; }
  virtual String GetNamePath();

  // Streaming hook: descendants define their unpublished properties here.
  virtual void DefineProperties(TFiler* Filer);

 protected:
  // Descendants copy what they know and call the parent's DoAssign for everything else.
  virtual void DoAssign(TPersistent* Source);
  // Copies this object into Dest when Dest does not know this class; raises by default.
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(TPersistent* Source);
  // Lets a descendant's DoAssign reach another object's AssignTo.
  static void CallAssignTo(TPersistent* Source, TPersistent* Dest) { Source->AssignTo(Dest); }
};

}  // namespace kv
