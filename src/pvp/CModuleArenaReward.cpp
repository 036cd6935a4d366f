/*
 * Keeps two scenes in step: the one that was running, drawn as the backdrop, and the reward scene
 * laid over it. Entering draws the picture, then waits for the art; the load callback either
 * builds and pushes the screen or gives back what the entry took. Leaving renews the entry number,
 * which is how a late callback learns that it is outdated.
 */
#include "pvp/CModuleArenaReward.h"

#include <utility>

#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "pvp/ArenaRewardView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "ui/VUXTextureImage.h"

namespace {
constexpr const char* kRewardModuleOverlay = "CModuleNetworkLoading";
}  // namespace

void CModuleArenaReward::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  const unsigned entry = entryNumber();
  rt::Value info = params.isObject() && params.has("info") ? params.get("info") : rt::Value(nullptr);
  auto drawn = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  // Drawn before the overlay is entered, so the overlay cannot end up in the picture. A scene of
  // another kind leaves both pointers null, and the rewards then open without a backdrop.
  std::shared_ptr<VUXTextureImage> image = drawn ? CToolStarlingImage::drawFlashToImage(*drawn) : nullptr;
  if (!drawn)
    CToolLog::o()->warn(
        "CModuleArenaReward: the running scene is no display-list scene; no picture under the rewards");
  CEngine::enterModule(kRewardModuleOverlay);
  std::weak_ptr<CModuleArenaReward> weak = std::static_pointer_cast<CModuleArenaReward>(shared_from_this());
  StarlingSwfManager::o()->loadStarlingSwf(
      ArenaRewardView::LIBRARY,
      [weak, entry, info, image, drawn] {
        CEngine::exitModule(kRewardModuleOverlay);
        auto self = weak.lock();
        // An outdated load has no screen to own the image and the art reference, so both are
        // released here.
        if (!self || !self->inEntry(entry) || !self->isEnter()) {
          if (image) image->dispose();
          StarlingSwfManager::o()->disposeStarlingSwf(ArenaRewardView::LIBRARY);
          return;
        }
        self->_view = ArenaRewardView::create(image, info);
        auto scene = std::make_shared<VFlashStarlingScene>();
        scene->starlingScene->normalLayer()->addChild(self->_view);
        self->_scene = scene;
        std::weak_ptr<VFlashLayerScene> weakDrawn = drawn;
        VUXDirector::o()->pushScene(
            scene,
            [weakDrawn] {
              if (auto d = weakDrawn.lock()) d->setVisible(false);
            },
            true);
      },
      30, StarlingSwfManager::FORMAT_DEFAULT);
}

void CModuleArenaReward::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  if (auto scene = std::exchange(_scene, nullptr)) {
    std::weak_ptr<CModuleArenaReward> weak = std::static_pointer_cast<CModuleArenaReward>(shared_from_this());
    // The running scene is asked for inside the callback because at this point it can still be the
    // reward scene itself.
    auto drop = [weak] {
      if (auto self = weak.lock()) self->_view = nullptr;
      if (auto flash = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene()))
        flash->setVisible(true);
    };
    auto* director = VUXDirector::o();
    // popScene takes whatever is running, so another scene on top must be spared by naming ours to
    // removeScene.
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      CToolLog::o()->warn("CModuleArenaReward: the rewards' scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  }
  CModuleBase::onExit(params);
}
