#include "data/DataModules.h"
