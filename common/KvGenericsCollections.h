// The library's own generic collections (unit KvGenerics.Collections), in namespace
// kv::generics: the enumerable base and open-addressing dictionary, the hash tables built on
// it, the generic string list and the locked thread list.
#pragma once

#include "common/KvDictionary.h"
#include "common/KvHashTables.h"
#include "common/KvGenericStringList.h"
#include "common/KvListEnumerator.h"
#include "common/KvThreadList.h"
