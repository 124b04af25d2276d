// The data structures unit: binary heaps and priority queues (object and interface heaps),
// the object queue and stack, and the priority list.
#pragma once

#include "common/Heaps.h"
#include "common/InterfaceHeaps.h"
#include "common/ObjectQueues.h"
#include "common/PriorityList.h"
