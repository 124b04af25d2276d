// The library's own generic collections (unit KvGenerics.Collections), in namespace
// kv::generics: the enumerable base and open-addressing dictionary, the hash tables built on
// it, the generic string list and the locked thread list.
#pragma once

#include "common/generics/KvDictionary.h"
#include "common/generics/KvHashTables.h"
#include "common/generics/KvGenericStringList.h"
#include "common/generics/KvListEnumerator.h"
#include "common/generics/KvThreadList.h"
