// Fuzz target: untrusted bytes read as a hash table written as the root of a stream. The first
// byte picks the table class (integer, pointer or string keys); the rest is read into a table
// that already holds entries. A read that fails must leave the table as it was (its written
// form and its entries); a read that succeeds must write a stream that reads back to the same
// form, with the entries kept.
#include <cstddef>
#include <cstdint>

#include "common/containers/GHashTable.h"
#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using kvfuzz::Check;
using kvfuzz::ReadRoot;

namespace {

// The table the input is read into has a capacity other than the default (7, 11 or 13), so
// that a read without one shows whether it kept it.
std::unique_ptr<TGCustomHashtable> NewTable(uint8_t Mode, bool DefaultCapacity = false) {
  const auto capacity = [&](uint32_t Own) { return DefaultCapacity ? TGCustomHashtable::DefaultCapacity : Own; };
  switch (Mode % 3) {
    case 1: return std::make_unique<TGHashtable>(capacity(7));
    case 2: return std::make_unique<TGStringHashtable>(capacity(13));
    default: return std::make_unique<TGHashIntTable>(capacity(11));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t mode = Data[0];
  std::unique_ptr<TGCustomHashtable> table = NewTable(mode);
  static int values[4];
  static const String names[4] = {u"a", u"b", u"c", u"d"};
  // Integer keys 1..4, the values' addresses, or the strings a..d.
  auto key = [&](int i) {
    switch (mode % 3) {
      case 1: return THashKey(static_cast<const void*>(&values[i]));
      case 2: return THashKey(StringView(names[i]));
      default: return THashKey(static_cast<int32_t>(i + 1));
    }
  };
  const int32_t count = (mode & 8) ? 0 : 4;
  for (int i = 0; i < count; ++i) table->PutValue(key(i), &values[i]);
  const TBytes before = kvfuzz::RootForm(table.get());
  auto entriesKept = [&] {
    if (table->GetCount() != count) return false;
    for (int i = 0; i < count; ++i)
      if (table->GetValue(key(i)) != &values[i]) return false;
    return true;
  };
  try {
    ReadRoot(TBytes(Data + 1, Data + Size), table.get());
  } catch (const Exception&) {
    Check(kvfuzz::RootForm(table.get()) == before);
    Check(entriesKept());
    return 0;
  }
  Check(entriesKept());
  const TBytes after = kvfuzz::RootForm(table.get());
  // Read back into a table with the default capacity, which a stream leaves out: the one the
  // form was written from may have been given the default by the read.
  std::unique_ptr<TGCustomHashtable> again = NewTable(mode, true);
  ReadRoot(after, again.get());
  Check(kvfuzz::RootForm(again.get()) == after);
  return 0;
}
