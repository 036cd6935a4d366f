// A module whose screen is a scene of its own on the director's stack (the world map, a chapter map, the
// prologue), or that lays its screen over the current one (the difficulty chooser).
//
// An entry opens as the module enters (openEntry) and closes as it leaves (closeEntry: a leave that finds
// no entry open does nothing). Both start another entry, so that a load or an answer asked for in an
// earlier entry is dropped: current(entry) tells whether an entry still is the open one, and the base's
// forThisEntry wraps a handler in the same guard. The scene the module pushes (pushOwnScene) is the only
// one it takes away: popOwnScene and removeOwnScene do nothing for a module that pushed none.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kernel/CModuleBase.h"

class CModuleScene : public CModuleBase {
  KESTROVE_CLASS(CModuleScene, CModuleBase, "kestrove.ui")
 public:
  // Whether the module's scene is on the director's stack (pushed and not yet taken away).
  bool scenePushed() const { return _pushed != nullptr; }

 protected:
  explicit CModuleScene(std::string name) : CModuleBase(std::move(name)) {}

  // Opens an entry (entering an entered module opens another); answers of earlier entries are dropped
  // from now on. Returns its number.
  unsigned openEntry();
  // Closes the open entry and starts another, so that the closed entry's answers are dropped. False, and
  // nothing changes, when no entry is open.
  bool closeEntry();
  bool entryOpen() const { return _open; }
  // Whether entry is the open one.
  bool current(unsigned entry) const { return _open && inEntry(entry); }

  // Pushes scene as the module's own; onShown runs once the director shows it.
  void pushOwnScene(std::shared_ptr<IScene> scene, const std::function<void()>& onShown = nullptr,
                    bool withSound = true);
  // When the module pushed a scene: pops the director's top scene and answers true; once it is popped,
  // gone runs, then drop unless the module was entered again meanwhile. Otherwise nothing is popped, gone
  // does not run, drop runs at once, and the answer is false. drop lets go of what the entry showed.
  bool popOwnScene(const std::function<void()>& gone, const std::function<void()>& drop = nullptr);
  // As popOwnScene, but the module's scene is taken out of the stack wherever it stands (popped when on
  // show, else the scenes pushed over it stay).
  bool removeOwnScene(const std::function<void()>& gone, const std::function<void()>& drop = nullptr);

 private:
  // Pops the module's scene, or removes it wherever it stands.
  bool takeOwnSceneAway(bool wherever, const std::function<void()>& gone, const std::function<void()>& drop);

  bool _open = false;
  std::shared_ptr<IScene> _pushed;
};
