#include "profile/ProfileModules.h"
