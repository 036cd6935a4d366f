// The plain text panel of the dialogue art ("vux.game.view.drama.DramaType8" of "drama.swf"): a text
// "contentTxt" (and an unused "speakerNameTxt"). Built hidden; show() makes it visible, a click hides it
// and sends DIALOG_NEXT on the event bus. The scrolling introduction uses it with the click listener
// removed and writes into contentTxt itself.
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObjectContainer;
class TextField;
}  // namespace fl

struct DramaEvents {
  // Sent by a dialog view when its line is dismissed.
  static constexpr const char* DIALOG_NEXT = "vuxt.game.ui.drama.dialog_next";
  // Declared for the dialogue's users; no view sends it.
  static constexpr const char* DIALOG_END = "vuxt.game.ui.drama.dialog_end";
};

// A backslash followed by "n" in table text becomes a line break.
std::string dramaLineBreaks(const std::string& text);

class DramaDialogView6 : public VFlashLayer {
 public:
  static constexpr const char* SYMBOL = "vux.game.view.drama.DramaType8";
  static constexpr const char* LIBRARY = "drama.swf";

  DramaDialogView6();

  // Fills the text from the line's `text` (line breaks taken from backslash-n).
  void setInfo(const rt::Value& data);
  void show();
  // Hides the view and sends DIALOG_NEXT.
  void hide();
  void removeListeners();
  // Accepted; changes nothing.
  void setUseTween(bool) {}

  const std::shared_ptr<fl::TextField>& contentTxt() const { return _contentTxt; }
  const std::shared_ptr<fl::DisplayObjectContainer>& ui() const { return _ui; }

 private:
  void onClick(rt::Event& e);

  std::shared_ptr<fl::DisplayObjectContainer> _ui;
  std::shared_ptr<fl::TextField> _contentTxt;
  rt::Value _data;
  rt::EventListener _onClick = rt::EventListener::bind(this, &DramaDialogView6::onClick);
};
