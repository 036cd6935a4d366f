#include "kernel/KernelModules.h"
