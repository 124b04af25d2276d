// Fuzz target: untrusted bytes as a text file loaded into a string list with the encoding
// detected from its byte-order mark, then the list's text forms, and a save in the detected
// encoding loaded back. The comma text and the saved file both read back to the same lines.
#include <cstddef>
#include <cstdint>

#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using kvfuzz::Check;

namespace {

bool SameLines(const TStringList& A, const TStringList& B) {
  if (A.GetCount() != B.GetCount()) return false;
  for (Integer i = 0; i < A.GetCount(); ++i)
    if (A.Get(i) != B.Get(i)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList list;
  try {
    TBytesStream stream(TBytes(Data, Data + Size));
    list.LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;
  }
  const String text = list.GetText();
  for (Integer i = 0; i < list.GetCount() && i < 64; ++i) list.GetName(i);
  TStringList fromComma;
  fromComma.SetCommaText(list.GetCommaText());
  Check(SameLines(fromComma, list));
  TBytesStream saved;
  list.SaveToStream(&saved);
  saved.SetPosition(0);
  TStringList again;
  again.LoadFromStream(&saved);  // a saved list loads again, to the same lines
  Check(SameLines(again, list));
  Check(again.GetText() == text);
  return 0;
}
