#include "evolution/KvGAConsts.h"
