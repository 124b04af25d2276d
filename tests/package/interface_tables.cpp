// A user's program over the interface-valued hash tables, built optimised like the other
// package programs: a counted object made first, then a table of each kind holding it once.
// Prints the tables' counts and the object's reference count; returns 0 when they are right.
#include <cstdio>

#include "common/containers/InterfaceCollections.h"
using namespace kv;

int main() {
  TIntf<TInterfacedObject> item(new TInterfacedObject);

  interfacecollections::TIStringHashTable byName;
  byName.Put(u"one", item.Get());
  TIHashTable byAddress;
  byAddress.Put(item.Get(), item.Get());

  std::printf("tables: %d by name, %d by address; references: %d\n", byName.GetCount(),
              byAddress.GetCount(), item->RefCount());
  return byName.GetCount() == 1 && byAddress.GetCount() == 1 && item->RefCount() == 3 ? 0 : 1;
}
