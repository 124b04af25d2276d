// The data structures unit: binary heaps and priority queues (object and interface heaps),
// the object queue and stack, and the priority list.
#pragma once

#include "common/heaps/Heaps.h"
#include "common/heaps/InterfaceHeaps.h"
#include "common/heaps/ObjectQueues.h"
#include "common/heaps/PriorityList.h"
