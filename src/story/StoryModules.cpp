#include "story/StoryModules.h"
