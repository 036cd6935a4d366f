#include "home/HomeModules.h"
