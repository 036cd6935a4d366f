// The story subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "startup/FeatureServices.h"
#include "story/CModuleComic.h"
#include "story/CModuleDrama.h"
#include "story/CModuleFirstGuide.h"
#include "story/CModuleHardChoose.h"
#include "story/CModulePrelude.h"
#include "story/CModuleWorldMap.h"
#include "story/CModuleWorldMapChapter.h"
