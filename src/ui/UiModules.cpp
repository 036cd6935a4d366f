#include "ui/UiModules.h"
