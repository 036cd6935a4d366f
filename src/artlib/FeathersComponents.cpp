/*
 * Builds toolkit controls out of the named children of a content sprite, and keeps the registry
 * that maps symbol names to factories for them. Each initialization looks up its parts by fixed
 * names, moves skins or textures and text formats into the control, and ends by disposing what is
 * left of the content. Whatever the control keeps on display must therefore have left the sprite
 * before finish runs. The registry is an ordered list, and its order decides which factory wins
 * when several names match.
 */
#include "artlib/FeathersComponents.h"

#include "artlib/ComponentConfig.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfSprite.h"
#include "ctl/SmartDisplayObjectStateValueSelector.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"

// Anything but an object is ignored. The entries are written one after another, so when an unknown
// key throws, those before it have already taken effect.
void assignEditableProperties(rt::Object& control, const rt::Value& properties) {
  if (!properties.isObject()) return;
  for (const auto& [key, v] : properties.entries())
    if (!control.setProperty(key, v))
      throw rt::Error("Property " + key + " not found on " + control.classInfo().name() +
                          " and there is no default value.",
                      1069, "ReferenceError");
}

namespace {

// Font, size and colour are always copied; bold and italic just on request, as for button labels
// but not for the prompt of a text input.
fl::TextFormat formatOf(const gpu::TextField& field, bool withStyle) {
  fl::TextFormat f(field.fontName(), field.fontSize(), field.color());
  if (withStyle) {
    f.bold = field.bold();
    f.italic = field.italic();
  }
  return f;
}

void applyLabelFormat(ctl::Button& control, const gpu::TextField& field) {
  control.setLabelTextFormat(formatOf(field, true));
  control.setLabel(field.text());
}

// Takes a skin out of the content sprite (not disposed).
std::shared_ptr<gpu::DisplayObject> take(SwfSprite& content, const std::string& name) {
  // Removing the skin keeps it out of the disposal in finish, and the returned reference keeps it
  // alive until the control holds it. The answer is null when there is no such child.
  auto skin = content.getChildByName(name);
  if (skin) content.removeChild(skin);
  return skin;
}

// Call this last: skins, fields and other children still inside belong to the content and go with
// it, so their text and format must have been read before.
void finish(const std::shared_ptr<SwfSprite>& content) {
  content->removeFromParent();
  content->dispose();
}

// It never returns, so code after a check may use the parts without testing them again. The
// message carries the class link to show which symbol is incomplete.
[[noreturn]] void missing(const SwfSprite& content, const std::string& what) {
  throw rt::Error("component " + content.classLink + " lacks its " + what);
}

}  // namespace

// ---------------------------------------------------------------- button

void FeathersButton::initialization(const std::shared_ptr<SwfSprite>& content) {
  // Each part is optional here: a missing skin or label leaves the control's own setting
  // untouched, unlike the check and the progress bar, which refuse incomplete content.
  auto up = content->getChildByName("_upSkin"), down = content->getChildByName("_downSkin"),
       disabled = content->getChildByName("_disabledSkin");
  auto label = content->getTextField("_labelTextField");
  if (up) setDefaultSkin(take(*content, "_upSkin"));
  if (down) setDownSkin(take(*content, "_downSkin"));
  if (disabled) setDisabledSkin(take(*content, "_disabledSkin"));
  if (label) applyLabelFormat(*this, *label);
  finish(content);
}

// A new object with the current values, in the key and value form that assignEditableProperties
// reads.
rt::Value FeathersButton::editableProperties() const {
  return rt::Value::object({{"label", label()}, {"isEnabled", isEnabled()}});
}

// ---------------------------------------------------------------- check

void FeathersCheck::initialization(const std::shared_ptr<SwfSprite>& content) {
  // The boxes of the unselected states must be nine-slice images and those of the selected states
  // plain images; a child of the other kind counts as missing. All six are tested before the
  // control or the content is changed.
  auto def = content->getScale9Image("_defaultSkin"), down = content->getScale9Image("_downSkin"),
       disabled = content->getScale9Image("_disabledSkin");
  auto defSel = content->getImage("_defaultSelectedSkin"), downSel = content->getImage("_downSelectedSkin"),
       disabledSel = content->getImage("_disabledSelectedSkin");
  if (!def || !down || !disabled)
    missing(*content, "nine-slice box skins (_defaultSkin, _downSkin, _disabledSkin)");
  if (!defSel || !downSel || !disabledSel)
    missing(*content, "box images (_defaultSelectedSkin, _downSelectedSkin, _disabledSelectedSkin)");
  auto label = content->getTextField("_labelTextField");
  auto selector = std::make_shared<ctl::SmartDisplayObjectStateValueSelector>();
  // The selector gets the textures and not the images, so the six images can stay in the content
  // and be disposed with it.
  selector->setDefaultValue(def->texture());
  selector->setDefaultSelectedValue(defSel->texture());
  // The last argument tells whether the entry is for the selected check: pressing a selected one
  // looks up STATE_DOWN with true and gets the texture of downSel. The two defaults cover states
  // without an entry of their own.
  selector->setValueForState(down->texture(), STATE_DOWN, false);
  selector->setValueForState(disabled->texture(), STATE_DISABLED, false);
  selector->setValueForState(downSel->texture(), STATE_DOWN, true);
  selector->setValueForState(disabledSel->texture(), STATE_DISABLED, true);
  // The function holds the selector by shared pointer, so it lives as long as the control keeps
  // the function. The old icon is passed on to let the selector update it.
  setStateToIconFunction([selector](ctl::Button& target, const std::string& state, const Slot& old) {
    return selector->updateValue(target, state, old);
  });
  if (label) applyLabelFormat(*this, *label);
  finish(content);
}

rt::Value FeathersCheck::editableProperties() const {
  return rt::Value::object({{"label", label()}, {"isSelected", isSelected()}});
}

// ---------------------------------------------------------------- text input

void FeathersTextInput::initialization(const std::shared_ptr<SwfSprite>& content) {
  auto bg = content->getChildByName("_backgroundSkin"),
       disabled = content->getChildByName("_backgroundDisabledSkin"),
       focused = content->getChildByName("_backgroundFocusedSkin");
  auto format = content->getTextField("_textFormat");
  if (bg) setBackgroundSkin(take(*content, "_backgroundSkin"));
  if (disabled) setBackgroundDisabledSkin(take(*content, "_backgroundDisabledSkin"));
  if (focused) setBackgroundFocusedSkin(take(*content, "_backgroundFocusedSkin"));
  // One sample field styles two things: the editor takes font, size and colour as named
  // properties, the prompt takes them as a text format. The sample's text becomes the prompt, not
  // the input's value.
  if (format) {
    textEditorProperties().set("fontFamily", format->fontName());
    textEditorProperties().set("fontSize", format->fontSize());
    textEditorProperties().set("color", format->color());
    setPromptTextFormat(formatOf(*format, false));
    setPrompt(format->text());
  }
  finish(content);
}

rt::Value FeathersTextInput::editableProperties() const {
  return rt::Value::object({{"prompt", prompt()},
                            {"displayAsPassword", displayAsPassword()},
                            {"maxChars", maxChars()},
                            {"isEditable", isEditable()}});
}

// ---------------------------------------------------------------- progress bar

void FeathersProgressBar::initialization(const std::shared_ptr<SwfSprite>& content) {
  auto bg = content->getChildByName("_backgroundSkin"),
       bgDisabled = content->getChildByName("_backgroundDisabledSkin"),
       fill = content->getChildByName("_fillSkin"),
       fillDisabled = content->getChildByName("_fillDisabledSkin");
  if (!bg || !bgDisabled || !fill || !fillDisabled)
    missing(*content, "skins (_backgroundSkin, _backgroundDisabledSkin, _fillSkin, _fillDisabledSkin)");
  // Adding the skins here takes them out of the content, so finish does not dispose them. The
  // order also sets the stacking, with both backgrounds beneath both fills.
  for (const auto& s : {bg, bgDisabled, fill, fillDisabled}) addChild(s);
  setBackgroundSkin(bg);
  setBackgroundDisabledSkin(bgDisabled);
  setFillSkin(fill);
  setFillDisabledSkin(fillDisabled);
  setMinimum(0);
  setMaximum(1);
  // The range is set first, so the value falls inside it: 0.3 between 0 and 1 is a bar filled to
  // 30 %.
  setValue(0.3);
  finish(content);
}

rt::Value FeathersProgressBar::editableProperties() const {
  return rt::Value::object(
      {{"isEnabled", isEnabled()}, {"minimum", minimum()}, {"maximum", maximum()}, {"value", value()}});
}

// ---------------------------------------------------------------- registry

namespace {

struct Registry {
  ComponentConfig config;
};

}  // namespace

ComponentConfig& ComponentConfig::getInstance() {
  // The registry belongs to the current game slot, so classes added while one slot is current are
  // not seen from another.
  return GameSlot::current().single<Registry>([] { return std::make_shared<Registry>(); }).config;
}

// Each factory makes a new control per call; the control is still empty and needs its
// initialization with a content sprite.
ComponentConfig::ComponentConfig() {
  add("comp_feathers_button",
      [] { return std::static_pointer_cast<ISwfComponent>(std::make_shared<FeathersButton>()); });
  add("comp_feathers_check",
      [] { return std::static_pointer_cast<ISwfComponent>(std::make_shared<FeathersCheck>()); });
  add("comp_feathers_input",
      [] { return std::static_pointer_cast<ISwfComponent>(std::make_shared<FeathersTextInput>()); });
  add("comp_feathers_progressbar",
      [] { return std::static_pointer_cast<ISwfComponent>(std::make_shared<FeathersProgressBar>()); });
}

ComponentConfig::ComponentClass ComponentConfig::componentClassOf(const std::string& classKey) const {
  // The registered name must be a prefix of the key: "comp_feathers_button_ok" matches
  // "comp_feathers_button" on its first 20 characters, while a key shorter than the name does not
  // match. Earlier entries win, so a longer name such as "comp_feathers_checkbox", added later, is
  // hidden by "comp_feathers_check".
  for (const auto& [name, cls] : componentClass)
    if (classKey.compare(0, name.size(), name) == 0) return cls;
  return nullptr;
}

void ComponentConfig::add(const std::string& compName, ComponentClass compClass) {
  for (auto& [name, cls] : componentClass)
    if (name == compName) {
      // Replacing in place keeps the entry's rank in the prefix search and keeps names unique; a
      // new name goes to the end with the lowest rank.
      cls = std::move(compClass);
      return;
    }
  componentClass.emplace_back(compName, std::move(compClass));
}

void ComponentConfig::remove(const std::string& compName) {
  // Names are compared whole here, not by prefix, and an unknown name changes nothing.
  std::erase_if(componentClass, [&](const auto& e) { return e.first == compName; });
}
