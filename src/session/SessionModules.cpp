#include "session/SessionModules.h"
