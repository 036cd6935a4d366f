// The four toolkit components of the art libraries: each takes its look from the component symbol's
// content sprite (children by instance name become skins, a drawn text field gives a text format) and
// then behaves as its control. Skins taken over leave the content sprite before it is disposed and
// belong to the component. A check box needs its six box images and a progress bar its four skins: a
// symbol without one raises an error naming the symbol. Editable properties are assigned by name
// through the control's property table; a name it lacks raises an error.
#pragma once

#include <memory>
#include <string>

#include "artlib/ISwfComponent.h"
#include "ctl/Button.h"
#include "ctl/Check.h"
#include "ctl/ProgressBar.h"
#include "ctl/TextInput.h"

class FeathersButton : public ctl::Button, public ISwfComponent {
 public:
  std::string componentName() const override { return name(); }
  void setComponentName(const std::string& n) override { setName(n); }
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
  void setEditableProperties(const rt::Value& properties) override;
};

class FeathersCheck : public ctl::Check, public ISwfComponent {
 public:
  std::string componentName() const override { return name(); }
  void setComponentName(const std::string& n) override { setName(n); }
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
  void setEditableProperties(const rt::Value& properties) override;
};

class FeathersTextInput : public ctl::TextInput, public ISwfComponent {
 public:
  std::string componentName() const override { return name(); }
  void setComponentName(const std::string& n) override { setName(n); }
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
  void setEditableProperties(const rt::Value& properties) override;
};

class FeathersProgressBar : public ctl::ProgressBar, public ISwfComponent {
 public:
  std::string componentName() const override { return name(); }
  void setComponentName(const std::string& n) override { setName(n); }
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
  void setEditableProperties(const rt::Value& properties) override;
};
