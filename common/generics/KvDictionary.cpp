#include "common/generics/KvDictionary.h"

namespace kv::generics {

bool InCircularRange(int32_t Bottom, int32_t Item, int32_t TopInc) {
  return (Bottom < Item && Item <= TopInc) ||    // no wrap
         (TopInc < Bottom && Item > Bottom) ||   // wraps; Item in the upper part
         (TopInc < Bottom && Item <= TopInc);    // wraps; Item in the lower part
}

}  // namespace kv::generics
