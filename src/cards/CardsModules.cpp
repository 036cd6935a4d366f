#include "cards/CardsModules.h"
