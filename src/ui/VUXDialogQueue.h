// The dialog queue: queued dialogs show one at a time, in the order they were queued.
//
// AddQueue stores the dialog and, unless in do-not-disturb mode, opens it when none is on show. When
// the dialog on show closes, the next waiting one opens, whatever the mode. Leaving the mode opens the
// oldest waiting dialog when none is on show. The queue belongs to the game slot (kernel/GameSlot.h).
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "ui/VUXDialogBase.h"

class VUXDialogQueue {
 public:
  static VUXDialogQueue* o();

  // Do-not-disturb mode (battles): newly queued dialogs wait.
  static bool doNotDisturb();
  void SetDoNotDisturbMode(bool flag);
  // True when a waiting dialog's class is ClassStr ("package::Class"); the dialog on show is not
  // looked at.
  bool checkQueue(const std::string& ClassStr) const;
  void AddQueue(std::shared_ptr<VUXDialogBase> dialog);
  // The oldest waiting dialog, taken out of the list, or null.
  std::shared_ptr<VUXDialogBase> ShiftQueue();
  // Opens the oldest waiting dialog when none is on show.
  void OpenNext();
  // The dialog on show closed: the next one opens. Any other dialog changes nothing.
  void OnDialogClosed(const VUXDialogBase* closedDialog);

  bool queueBusy() const { return _queueBusy; }
  const std::shared_ptr<VUXDialogBase>& currentDialog() const { return _currentDialog; }
  size_t waiting() const { return _dialogQueue.size(); }

 private:
  std::deque<std::shared_ptr<VUXDialogBase>> _dialogQueue;
  bool _queueBusy = false;
  std::shared_ptr<VUXDialogBase> _currentDialog;
  bool _doNotDisturb = false;
};
