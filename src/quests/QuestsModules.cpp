#include "quests/QuestsModules.h"

#include "kernel/CToolLog.h"

void CModuleTask::initData() { CToolLog::o()->debug("CModuleTask initData"); }
