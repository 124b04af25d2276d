// Fuzz target: untrusted bytes as a text file loaded into a string list with the encoding
// detected from its byte-order mark, then the list's text forms, and a save in the detected
// encoding loaded back.
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList list;
  try {
    TBytesStream stream(TBytes(Data, Data + Size));
    list.LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;
  }
  const String text = list.GetText();
  const String comma = list.GetCommaText();
  for (Integer i = 0; i < list.GetCount() && i < 64; ++i) list.GetName(i);
  TStringList fromComma;
  fromComma.SetCommaText(comma);
  TBytesStream saved;
  list.SaveToStream(&saved);
  saved.SetPosition(0);
  TStringList again;
  again.LoadFromStream(&saved);  // a saved list loads again
  (void)text;
  return 0;
}
