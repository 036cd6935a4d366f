// Queued dialogs: full-screen display-list panels that wait in the dialog queue and show one at a
// time on the root's above layer.
//
// A dialog is never shown directly: a subclass's show function makes it, sets its style and hands it
// to VUXDialogQueue::o()->AddQueue. When its turn comes the queue calls open: the dialog goes on top of
// the above layer, builds itself on that first arrival (the subclass's onInitialize makes the panel
// and sets _msgboxMC; then a transparent stage-size click area goes over everything), and its panel
// enters by style. Once the entry is over, the first click that reaches the dialog closes it; the
// close detaches and disposes it and tells the queue, which opens the next waiting dialog.
//
// Entry and exit by style (the distances are the design stage size):
//   STYLE_NO (0)                   the panel at (0, 0) at once; the style becomes STYLE_HORIZONTAL
//   STYLE_HORIZONTAL (10)          x 960 -> 0 in 0.3 s, circular ease-out; exit x -> -960 in 0.5 s
//   STYLE_VERTICAL (100)           y -640 -> 0 in 0.8 s, back ease-out; closed at once
//   STYLE_VERTICAL_NOEASTOUT (150) y -> 0 in 0.4 s, linear; closed at once
// Any other style shows the dialog as it is and never arms its click: its subclass closes it.
//
// A dialog without a panel (its art was missing) shows and closes without tweens. A dialog closed
// during its entry stays closed: closing kills the panel's tweens. A callback that a subclass runs
// while it closes goes through runCallback: an exception is reported and the close goes on, so the
// queue moves on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fl/MovieClip.h"
#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

class VUXDialogBase : public VFlashLayer, public IDialog {
  KESTROVE_CLASS(VUXDialogBase, VFlashLayer, "vuxt.engine.ui")
 public:
  static constexpr int STYLE_NO = 0;
  static constexpr int STYLE_HORIZONTAL = 10;
  static constexpr int STYLE_VERTICAL = 100;
  static constexpr int STYLE_VERTICAL_NOEASTOUT = 150;

  // The argument is not used.
  explicit VUXDialogBase(const rt::Value& params = nullptr);

  // Shows the dialog (the argument is not used).
  void open(const rt::Value& params = nullptr) override;
  // Style 10: the panel slides out to the left, then closeDialog; any other style: closeDialog now.
  void close(const rt::Value& params = nullptr) override;

  int style() const { return _style; }
  const std::shared_ptr<fl::MovieClip>& msgboxMC() const { return _msgboxMC; }

  // Calls f; an exception it throws is reported as uncaught and goes no further.
  static void runCallback(const std::function<void()>& f);

 protected:
  void initialize() override;
  // Adds the transparent click area of the design stage size over the dialog's own children.
  virtual void _initView();
  virtual void _onClickScreen(rt::Event& e);
  // Adds the dialog on top of the above layer, then starts the entry by style.
  virtual void showMessage();
  // Arms the click that closes the dialog.
  virtual void onDialogEntryComplete();
  // The base's onDialogEntryComplete ms later (while the dialog lives), so that a tap in the first
  // moments after the entry does not close it. Dropping the handle cancels it.
  rt::TimerHandle armClosingTapAfter(double ms);
  // Kills the panel's tweens, detaches and disposes the dialog, then tells the queue.
  virtual void closeDialog();
  virtual void _setDialogStyle(int style);

  std::shared_ptr<fl::MovieClip> _msgboxMC;
  int _style = STYLE_HORIZONTAL;

 private:
  friend class VUXDialogQueue;
  rt::EventListener _clickScreen = rt::EventListener::bind(this, &VUXDialogBase::_onClickScreen);
};
