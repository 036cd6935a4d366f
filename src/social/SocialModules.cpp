#include "social/SocialModules.h"
