#include "battle/BattleModules.h"
