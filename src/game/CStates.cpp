#include "game/CStates.h"
