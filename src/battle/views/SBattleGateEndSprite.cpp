/*
 * Plays the win or fail clip and hangs the end-of-battle effects on its frames and on two timers.
 * refreshData is the way in: it stores the params, has _initView start the clip, then fills panels
 * and lives. From there ENTER_FRAME drives onFrame, and the clip's completion leads through
 * _onPlayEnd to close and the owner's callback. DrawnGateEnd wraps the sprite for the channel's
 * seam, and installBattleViewSeams registers the factory that chooses between the guided and the
 * plain gate.
 */
#include "views/SBattleGateEndSprite.h"
#include "views/SBattleOppoCardDialogSprite.h"

#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "gpu/ColorMatrixFilter.h"
#include "gpu/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "model/BattleSeams.h"
#include "model/CDataModuleDuel.h"
#include "rt/Loop.h"
#include "ui/VUXNode.h"
#include "views/GatePanel.h"

namespace {
constexpr int kHideStarlingFrame = 12, kLifeTipFrame = 36, kStampFrame = 65;
}

SBattleGateEndSprite::SBattleGateEndSprite(std::function<void()> onClosed)
    : VUXSprite(""), _onClosed(std::move(onClosed)) {}

SBattleGateEndSprite::~SBattleGateEndSprite() {
  // The sound timer captures a raw this, so it must be cancelled before the object goes.
  if (_soundTimer) rt::clearTimeout(_soundTimer);
  if (_closeTimer) rt::clearTimeout(_closeTimer);
}

void SBattleGateEndSprite::initialize() {
  VUXSprite::initialize();
  CEventBus::sharedBus()->dispatchEventWith("KBattleHideFlashLayer");
}

void SBattleGateEndSprite::_initView(const rt::Value& params) {
  _win = params["win"].truthy();
  auto swf = StarlingSwfManager::o()->getSwf("battle_gate");
  const char* name = _win ? "mc_gatewin" : "mc_gatefail";
  if (swf && swf->hasMovieClip(name)) _contentMovieClip = swf->createMovieClip(name);
  // Without the clip the closing path starts right away; refreshData then skips the panels but
  // still handles music and sound.
  if (!_contentMovieClip) {
    CToolLog::o()->debug(std::string("end gate: no clip ") + name + " in battle_gate; it closes at once");
    _onPlayEnd();
    return;
  }
  _contentMovieClip->setLoop(false);
  addChild(_contentMovieClip);
  // The sprite owns the clip, so a strong pointer in the clip's callback would form a cycle and
  // neither would be freed.
  auto weak =
      std::weak_ptr<SBattleGateEndSprite>(std::static_pointer_cast<SBattleGateEndSprite>(shared_from_this()));
  _contentMovieClip->setCompleteFunction([weak](SwfMovieClip&) {
    if (auto self = weak.lock()) self->_onPlayEnd();
  });
  _contentMovieClip->addEventListener(gpu::Event::ENTER_FRAME, _onFrame);
}

void SBattleGateEndSprite::onFrame(gpu::Event&) {
  if (!_contentMovieClip) return;
  int frame = _contentMovieClip->currentFrame();
  // Each step pairs a flag with >=, so skipped frames lose nothing: a jump from frame 11 to 37
  // hides the GPU side and shows the life tip in one call, in that order.
  if (!_hidStarling && frame >= kHideStarlingFrame) {
    _hidStarling = true;
    CEventBus::sharedBus()->dispatchEventWith("KBattleHideStarlingLayer");
  }
  if (!_tipShown && frame >= kLifeTipFrame) {
    _tipShown = true;
    showLifeTip();
  }
  rt::Value reward = _params["reward"];
  if (!_stampDone && frame >= kStampFrame) {
    // Set before the checks, so a loss or a reward without the key is judged once and not again on
    // every later frame.
    _stampDone = true;
    if (_win && reward.isObject() && reward.has("passed")) {
      auto swf = StarlingSwfManager::o()->getSwf("battle_gate");
      const char* img = reward["passed"].truthy() ? "img_passed" : "img_notpassed";
      if (swf && swf->hasImage(img)) {
        _stamp = swf->createImage(img);
        _stamp->setX(376.6);
        _stamp->setY(581.9);
        addChild(_stamp);
      }
    }
  }
}

void SBattleGateEndSprite::showLifeTip() {
  auto swf = StarlingSwfManager::o()->getSwf("battle_gate");
  auto duel = CDataModuleDuel::current();
  // The tip is optional: if the clip, the duel or either player is absent, the gate plays on
  // without it.
  if (!swf || !swf->hasMovieClip("mc_lifeTip") || !duel || !duel->myself() || !duel->opponent()) return;
  _lifeTip = swf->createMovieClip("mc_lifeTip");
  _lifeTip->setY(363.9);
  _lifeTip->setLoop(false);
  auto spr = _lifeTip->getSprite("lifeTipSpr");
  auto first = spr ? std::dynamic_pointer_cast<gpu::DisplayObject>(spr->entry("firstTip")) : nullptr;
  auto escape = spr ? std::dynamic_pointer_cast<gpu::DisplayObject>(spr->entry("escapeTip")) : nullptr;
  // Moves the tip to one side and shows exactly one of its two texts, as far as the clip has them.
  auto place = [&](double x, bool firstShown) {
    _lifeTip->setX(x);
    if (first) first->setVisible(firstShown);
    if (escape) escape->setVisible(!firstShown);
    _lifeTip->setVisible(true);
  };
  // The cases are ranked. An escape wins over the lives, and one's own escape is tested first; x
  // 82.45 is the side for myself, 721.95 the opponent's. With lives 5 and 3 and no escape the tip
  // is added but hidden; with 4 and 4 it shows firstTip on the side of whoever played first.
  if (duel->myself()->get("escape").truthy()) {
    place(82.45, false);
  } else if (duel->opponent()->get("escape").truthy()) {
    place(721.95, false);
  } else if (duel->myself()->life() != duel->opponent()->life()) {
    _lifeTip->setVisible(false);
  } else if (rt::Value::looseEquals(duel->get("firstPlayer"), duel->myPlayerName())) {
    place(82.45, true);
  } else {
    place(721.95, true);
  }
  addChild(_lifeTip);
}

void SBattleGateEndSprite::_onPlayEnd() {
  // The id is not reset after firing, so it also serves as a latch: later calls do nothing. The
  // zero delay lets the clip's handler or refreshData return before the owner's callback runs.
  if (_closeTimer) return;
  auto weak =
      std::weak_ptr<SBattleGateEndSprite>(std::static_pointer_cast<SBattleGateEndSprite>(shared_from_this()));
  _closeTimer = rt::setTimeout(
      [weak] {
        if (auto self = weak.lock()) self->close();
      },
      0);
}

void SBattleGateEndSprite::close() {
  // The member is emptied explicitly because a moved-from std::function has no guaranteed state; a
  // second close then finds nothing to call. The sprite does not remove itself here, that is left
  // to the owner.
  if (auto closed = std::move(_onClosed)) {
    _onClosed = nullptr;
    closed();
  }
}

void SBattleGateEndSprite::refreshData(const rt::Value& params) {
  _params = params.isObject() ? params : rt::Value::object();
  // Must come before the panel code below, which works on the clip and the _win value set here.
  _initView(_params);
  auto duel = CDataModuleDuel::current();
  if (_contentMovieClip && duel) {
    auto mine = _contentMovieClip->getSprite("myPanel");
    auto oppo = _contentMovieClip->getSprite("oppoPanel");
    _refreshPlayerPanel(duel->myself(), mine);
    _refreshPlayerPanel(duel->opponent(), oppo);
    for (auto [life, player] :
         {std::pair{"myBigLife", duel->myself()}, std::pair{"oppoBigLife", duel->opponent()}}) {
      auto spr = _contentMovieClip->getSprite(life);
      auto text = spr ? spr->getTextField("numText") : nullptr;
      if (!text || !player) continue;
      _initLifeTextField(text);
      text->setText(std::to_string(player->life()));
    }
    // The beaten side is greyed: the opponent's panel after a win, one's own after a loss.
    auto loser = _win ? oppo : mine;
    if (loser) loser->setFilter(CToolStarlingImage::CreateGrayFilter());
  }
  CSoundManager::getInstance()->stopMusic(false);
  bool win = _win;
  _soundTimer = rt::setTimeout(
      [this, win] {
        _soundTimer = 0;
        CSoundManager::getInstance()->playSoundByName(win ? "s_win" : "s_fail");
      },
      200);
}

void SBattleGateEndSprite::_initLifeTextField(const std::shared_ptr<gpu::TextField>& lifeText) {
  lifeText->setFontName("gateEndFont");
  lifeText->setFontSize(120);
  lifeText->setColor(0xFFFFFF);
}

void SBattleGateEndSprite::_refreshPlayerPanel(const std::shared_ptr<Player>& player,
                                               const std::shared_ptr<SwfSprite>& panel) {
  fillGatePanel(player, panel);
}

void SBattleGateEndSprite::dispose() {
  if (_contentMovieClip) _contentMovieClip->removeEventListener(gpu::Event::ENTER_FRAME, _onFrame);
  VUXSprite::dispose();
}

namespace {
// The channel's seam over the drawn gate: the gate goes on the layer given, refreshData fills it.
class DrawnGateEnd : public GuideGateEndView {
 public:
  DrawnGateEnd(bool guide, std::shared_ptr<SBattleGateEndSprite> sprite)
      : GuideGateEndView(nullptr), _guide(guide), _sprite(std::move(sprite)) {}
  bool isGuideGate() const override { return _guide; }
  void addTo(const std::shared_ptr<VUXLayer>& layer) override {
    _layer = layer;
    if (layer) layer->addChild(_sprite);
  }
  void refreshData(const rt::Value& params) override { _sprite->refreshData(params); }

 private:
  bool _guide;
  std::shared_ptr<SBattleGateEndSprite> _sprite;
};
}  // namespace

GateEndHooks& GateEndHooks::o() {
  // The hooks are kept per game slot and made on first use.
  return GameSlot::current().single<GateEndHooks>([] { return std::make_shared<GateEndHooks>(); });
}

void installBattleViewSeams() {
  BattleSeams::o().endGate = [](bool guide,
                                std::function<void()> onClose) -> std::shared_ptr<SBattleGateEndView> {
    auto& hooks = GateEndHooks::o();
    // The hook gets a copy of onClose because it may return null, in which case the plain gate
    // below still needs the callback. Hooks are read when a gate is made, so a guide gate
    // registered after this installation still counts.
    auto sprite = guide && hooks.guideGate ? hooks.guideGate(onClose) : nullptr;
    if (!sprite) sprite = std::make_shared<SBattleGateEndSprite>(std::move(onClose));
    return std::make_shared<DrawnGateEnd>(guide, std::move(sprite));
  };
  installOppoCardDialogSeam();
}
