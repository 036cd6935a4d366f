#include "shop/ShopModules.h"
