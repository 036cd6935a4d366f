// The story subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "services/FeatureServices.h"
#include "guide/CModuleComic.h"
#include "guide/CModuleDrama.h"
#include "guide/CModuleFirstGuide.h"
#include "story/CModuleHardChoose.h"
#include "story/CModulePrelude.h"
#include "story/CModuleWorldMap.h"
#include "story/CModuleWorldMapChapter.h"
