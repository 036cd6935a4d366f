// The whole display list in one include.
#pragma once

#include "fl/Bitmap.h"
#include "fl/DisplayObject.h"
#include "fl/Filters.h"
#include "fl/Frames.h"
#include "fl/Geom.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
