/*
 * Keeps waiting dialogs first in, first out, with _queueBusy set from the moment one opens until
 * that same dialog reports its close.
 */
#include "ui/VUXDialogQueue.h"

#include "kernel/GameSlot.h"

VUXDialogQueue* VUXDialogQueue::o() {
  return &GameSlot::current().single<VUXDialogQueue>([] { return std::make_shared<VUXDialogQueue>(); });
}

bool VUXDialogQueue::doNotDisturb() { return o()->_doNotDisturb; }

void VUXDialogQueue::SetDoNotDisturbMode(bool flag) {
  _doNotDisturb = flag;
  if (!flag) OpenNext();
}

bool VUXDialogQueue::checkQueue(const std::string& ClassStr) const {
  for (const auto& d : _dialogQueue) {
    // Class tables name classes "package.Class"; callers write "package::Class".
    std::string name = d->classInfo().name();
    // Only the last dot changes: "a.b.C" is compared as "a.b::C".
    auto dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot) + "::" + name.substr(dot + 1);
    if (name == ClassStr) return true;
  }
  return false;
}

void VUXDialogQueue::AddQueue(std::shared_ptr<VUXDialogBase> dialog) {
  if (!dialog) return;
  _dialogQueue.push_back(std::move(dialog));
  if (!_doNotDisturb) OpenNext();
}

std::shared_ptr<VUXDialogBase> VUXDialogQueue::ShiftQueue() {
  if (_dialogQueue.empty()) return nullptr;
  auto d = std::move(_dialogQueue.front());
  _dialogQueue.pop_front();
  return d;
}

void VUXDialogQueue::OpenNext() {
  if (_queueBusy) return;
  _currentDialog = ShiftQueue();
  if (!_currentDialog) return;
  // Set before open, since a dialog that closes during open clears it through OnDialogClosed, and
  // setting it later would block the queue.
  _queueBusy = true;
  // The local copy keeps the dialog alive if a close inside open replaces _currentDialog.
  auto d = _currentDialog;
  d->open(nullptr);
}

void VUXDialogQueue::OnDialogClosed(const VUXDialogBase* closedDialog) {
  if (!closedDialog || closedDialog != _currentDialog.get()) return;
  _queueBusy = false;
  OpenNext();
}
