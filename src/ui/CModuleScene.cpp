/*
 * Tracks a module's open entry and the scene it pushed, and has the director take that scene away.
 */
#include "ui/CModuleScene.h"

#include <utility>

#include "ui/VUXDirector.h"

unsigned CModuleScene::openEntry() {
  newEntry();
  _open = true;
  return entryNumber();
}

bool CModuleScene::closeEntry() {
  if (!_open) return false;
  _open = false;
  // Callbacks wrapped for the closed entry become stale here.
  newEntry();
  return true;
}

void CModuleScene::pushOwnScene(std::shared_ptr<IScene> scene, const std::function<void()>& onShown,
                                bool withSound) {
  // Must come before the move below, which empties the parameter.
  _pushed = scene;
  VUXDirector::o()->pushScene(std::move(scene), onShown, withSound);
}

bool CModuleScene::popOwnScene(const std::function<void()>& gone, const std::function<void()>& drop) {
  return takeOwnSceneAway(false, gone, drop);
}

bool CModuleScene::removeOwnScene(const std::function<void()>& gone, const std::function<void()>& drop) {
  return takeOwnSceneAway(true, gone, drop);
}

bool CModuleScene::takeOwnSceneAway(bool wherever, const std::function<void()>& gone,
                                    const std::function<void()>& drop) {
  std::function<void()> dropping = [] {};
  // Wrapped now, so that the guard belongs to the entry of this call and not to one opened before
  // the scene is gone.
  if (drop) dropping = forThisEntry([drop](CModuleScene&) { drop(); });
  // Forgotten before the director is called, so a repeated call finds no scene and returns false.
  auto scene = std::exchange(_pushed, nullptr);
  if (!scene) {
    dropping();
    return false;
  }
  auto after = [gone, dropping] {
    if (gone) gone();
    dropping();
  };
  if (wherever)
    VUXDirector::o()->removeScene(scene, after);
  else
    VUXDirector::o()->popScene(after);
  return true;
}
