// The interface of component classes: built without arguments, then initialization receives the
// content sprite built from the component symbol's child records, once. Editable properties are set
// by name from the placing record; reading them answers the current values.
#pragma once

#include <memory>
#include <string>

#include "rt/Value.h"

class SwfSprite;

class ISwfComponent {
 public:
  virtual ~ISwfComponent() = default;
  virtual std::string componentName() const = 0;
  virtual void setComponentName(const std::string& name) = 0;
  virtual void initialization(const std::shared_ptr<SwfSprite>& componetContent) = 0;
  virtual rt::Value editableProperties() const = 0;
  virtual void setEditableProperties(const rt::Value& properties) = 0;
};
