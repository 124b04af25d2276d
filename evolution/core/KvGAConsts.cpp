#include "evolution/core/KvGAConsts.h"
