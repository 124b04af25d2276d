// The interfaces are declarations only; this source keeps the unit's header compiled on its
// own.
#include "common/interfaces/CommonInterfaces.h"
