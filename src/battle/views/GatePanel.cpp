/*
 * Copies one player record onto a gate panel in a single pass. Children are looked up by name and
 * passed over when the art lacks them. Values that choose a clip frame are shifted by one, as
 * frames count from 0, and kept within the clip. The battle type decides whether the score or the
 * level fills scoreText.
 */
#include "views/GatePanel.h"

#include <algorithm>

#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "gpu/TextField.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "model/BattleConsts.h"
#include "model/Player.h"
#include "ui/common/LadderBadgeSprite.h"

namespace {
void show(const std::shared_ptr<gpu::DisplayObject>& o, bool v) {
  if (o) o->setVisible(v);
}
std::shared_ptr<gpu::DisplayObject> child(const SwfSprite& panel, const std::string& name) {
  return std::dynamic_pointer_cast<gpu::DisplayObject>(panel.entry(name));
}
}  // namespace

void fillGatePanel(const std::shared_ptr<Player>& player, const std::shared_ptr<SwfSprite>& panel) {
  if (!player || !panel) return;
  if (auto t = panel->getTextField("nameText")) CFontUtils::setStarlingEmbeddedFonts(t, player->nickname());
  if (auto t = panel->getTextField("titleText")) {
    // An id that is not truthy gives the key TITLE_0.
    rt::Value id = player->get("titleid");
    CFontUtils::setStarlingEmbeddedFonts(
        t, CToolLanguage::o()->getLanguageString("TITLE_" + std::to_string(id.truthy() ? id.toInt() : 0)));
  }
  if (auto holder = panel->getSprite("headpic_position")) {
    std::string pic = player->headpic();
    if (!pic.empty() && FPathUtils::isValidKey(pic)) {
      auto loader = std::make_shared<VUXImageLoader>();
      loader->setUseMipMap(true);
      loader->setImageSource(pic);
      holder->addChild(loader);
    } else if (!pic.empty()) {
      CToolLog::o()->debug("gate panel: head picture " + pic + " is not a content name, skipped");
    }
  }
  if (auto vip = panel->getMovie("vipMC")) {
    int level = player->get("viplevel").toInt();
    vip->setVisible(level != 0);
    // Level 1 shows frame 0 and level 3 frame 2; in a clip of two frames level 3 stays at frame 1.
    if (level >= 1 && level <= 3 && vip->totalFrames() > 0)
      vip->gotoAndStop(std::min(level - 1, vip->totalFrames() - 1));
  }
  rt::Value params = BattleParams::params();
  bool ladder = params.isObject() && params["battleType"].toInt() == 3;
  show(child(*panel, "scoreTip"), ladder);
  show(child(*panel, "levelTip"), !ladder);
  if (auto score = panel->getTextField("scoreText")) {
    score->setVisible(true);
    // A ladder record without a score leaves the field's text as it was.
    if (!ladder)
      score->setText(std::to_string(player->level()));
    else if (player->has("score"))
      score->setText(player->get("score").toString());
  }
  bool female = player->get("gender").toInt() == 1;
  for (const char* n : {"img_male", "bar_male"}) show(child(*panel, n), !female);
  for (const char* n : {"img_female", "bar_female"}) show(child(*panel, n), female);
  if (auto badge = panel->getMovie("ladderBadge")) {
    rt::Value b = player->get("ladderBadge");
    badge->setVisible(b.truthy());
    if (b.truthy() && badge->totalFrames() > 0) {
      // The check for totalFrames above 0 must come first: with no frames the upper bound would be
      // -1, and std::clamp is undefined when its bounds are crossed.
      int frame = LadderBadgeSprite::getBadgeFrame(b.toInt()) - 1;
      badge->gotoAndStop(std::clamp(frame, 0, badge->totalFrames() - 1));
    }
  }
}
