// A one-line text input: a background skin (the focused or disabled one when set and it applies), the
// text in the text editor's properties ("fontFamily", "fontSize", "color"), and the prompt in the
// prompt properties' text format while the text is empty. A touch that ends on the input gives it the
// focus (one input has it at a time); typed characters go to the input with the focus, when it is
// editable and enabled, up to maxChars (0: no limit) characters; "\b" deletes the last one. A
// password input shows one "*" per character. Each change of the text sends "change".
#pragma once

#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "fl/TextField.h"
#include "gpu/TextField.h"
#include "rt/Value.h"

namespace ctl {

class TextInput : public FeathersControl {
 public:
  using Slot = std::shared_ptr<gpu::DisplayObject>;
  TextInput();
  ~TextInput() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const std::string& prompt() const { return prompt_; }
  void setPrompt(const std::string& t);
  bool displayAsPassword() const { return password_; }
  void setDisplayAsPassword(bool v);
  int maxChars() const { return maxChars_; }
  void setMaxChars(int v);
  bool isEditable() const { return editable_; }
  void setIsEditable(bool v);

  // An object of editor settings; read when the input draws.
  const rt::Value& textEditorProperties() const { return editorProperties_; }
  const fl::TextFormat& promptTextFormat() const { return promptFormat_; }
  void setPromptTextFormat(const fl::TextFormat& f);

  const Slot& backgroundSkin() const { return skins_[0]; }
  void setBackgroundSkin(Slot s) { setSkin(0, std::move(s)); }
  const Slot& backgroundDisabledSkin() const { return skins_[1]; }
  void setBackgroundDisabledSkin(Slot s) { setSkin(1, std::move(s)); }
  const Slot& backgroundFocusedSkin() const { return skins_[2]; }
  void setBackgroundFocusedSkin(Slot s) { setSkin(2, std::move(s)); }
  const Slot& currentBackground() const { return current_; }

  bool hasFocus() const;
  void setFocus();
  void clearFocus();
  // Characters typed by the player, for the input that has the focus (none: dropped).
  static void typeIntoFocus(const std::string& chars);
  void typeText(const std::string& chars);

  // The text field showing the text or the prompt, once drawn.
  const std::shared_ptr<gpu::TextField>& textRenderer() const { return renderer_; }
  // Whether the prompt is on show.
  bool showsPrompt() const { return text_.empty(); }

 protected:
  void draw() override;

 private:
  void setSkin(int i, Slot s);
  void onTouch(gpu::Event& e);

  std::string text_, prompt_;
  bool password_ = false, editable_ = true;
  int maxChars_ = 0;
  rt::Value editorProperties_ = rt::Value::object();
  fl::TextFormat promptFormat_;
  Slot skins_[3], current_;
  std::shared_ptr<gpu::TextField> renderer_;
  gpu::EventListener onTouch_ = gpu::EventListener::bind(this, &TextInput::onTouch);
};

}  // namespace ctl
