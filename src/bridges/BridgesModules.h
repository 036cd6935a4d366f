// The bridges subsystem's modules, registered by name: the resident start-up bridges (analytics of
// purchases, local and remote notices, memory warnings), the push-service module and the share dialog.
#pragma once

#include "bridges/CModuleGetui.h"
#include "bridges/CModuleLocalNotification.h"
#include "bridges/CModuleMemWarn.h"
#include "bridges/CModulePushNotification.h"
#include "bridges/CModuleShareWeibo.h"
#include "bridges/CModuleUmengPay.h"
