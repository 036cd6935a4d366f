// The special events' side of the feature services: what the special-event module ("CModuleSpecialEvent")
// offers the home screen and the battle's result screen, and the special events' configuration that
// the home screen, the event screens and the notices read.
#pragma once

#include "rt/Value.h"

// The special-event module's checks, offered by the module registered as "CModuleSpecialEvent".
class ISpecialEventChecks {
 public:
  virtual ~ISpecialEventChecks() = default;
  virtual void trigerFromClient() = 0;
  virtual void checkEvents() = 0;
};

// The special-event configuration: the table "events" read afresh at every look-up.
class SpecialEvtHelper {
 public:
  // The first row whose id equals id loosely (3 and "3" alike), or undefined.
  static rt::Value getCFGById(const rt::Value& id);
};

// The special-event module's completion award, offered by the module registered as "CModuleSpecialEvent".
class ISpecialEventCompletion {
 public:
  virtual ~ISpecialEventCompletion() = default;
  // Shows the completion award of a special event that finished meanwhile, if one waits.
  virtual void showComplete() = 0;
};

