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

// Assigns each key of an object through the control's property table; a key it lacks raises an error.
void assignEditableProperties(rt::Object& control, const rt::Value& properties);

// What the four share: the component name is the control's name, and editable properties go through
// the control's property table.
template <class Control>
class FeathersComponent : public Control, public ISwfComponent {
 public:
  std::string componentName() const override { return this->name(); }
  void setComponentName(const std::string& n) override { this->setName(n); }
  void setEditableProperties(const rt::Value& properties) override {
    assignEditableProperties(*this, properties);
  }
};

class FeathersButton : public FeathersComponent<ctl::Button> {
 public:
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
};

class FeathersCheck : public FeathersComponent<ctl::Check> {
 public:
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
};

class FeathersTextInput : public FeathersComponent<ctl::TextInput> {
 public:
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
};

class FeathersProgressBar : public FeathersComponent<ctl::ProgressBar> {
 public:
  void initialization(const std::shared_ptr<SwfSprite>& content) override;
  rt::Value editableProperties() const override;
};
