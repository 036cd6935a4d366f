/*
 * Logs a debug line when the notification module adds its listeners.
 */
#include "bridges/BridgesModules.h"

#include "kernel/CToolLog.h"

void CModuleLocalNotification::addEventListener() {
  CToolLog::o()->debug("CModuleLocalNotification addEventListener");
}
