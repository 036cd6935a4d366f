#include "startup/StartupModules.h"
