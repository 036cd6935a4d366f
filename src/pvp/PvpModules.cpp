#include "pvp/PvpModules.h"
