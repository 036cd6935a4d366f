/*
 * Breaks a card into pieces by giving one drawing of its GPU twin to the fans of a split clip.
 * bomb hides the card, draws the twin, fills the pieces, puts the clip in the twin's place and
 * only then moves the card out. The drawing is shared by all pieces, so it is freed once, after
 * the clip has gone. Each way out also passes on the caller's callback, if there is one.
 */
#include "anim/SBombCard.h"

#include "anim/EffectArt.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/VUXTriangleFan.h"
#include "gpu/Starling.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "views/BattleCardView.h"
#include "views/SBattleCardView.h"

namespace {

constexpr const char* kSplitLibrary = "battle_normal";
constexpr const char* kSplitClip = "mc_cardsplit";

std::shared_ptr<SwfMovieClip> splitClip() {
  auto swf = StarlingSwfManager::o()->getSwf(kSplitLibrary);
  // Asked first, so that a library lacking the clip gives null instead of a failed creation.
  if (!swf || !effectart::holdsClip(*swf, kSplitClip)) return nullptr;
  return swf->createMovieClip(kSplitClip);
}

// Calls done on the next GPU frame (at once without an engine).
void nextGpuFrame(std::function<void()> done) {
  if (!done) return;
  if (auto* engine = gpu::Starling::current())
    engine->juggler().delayCall(std::move(done), 0);
  else
    done();
}

}  // namespace

void SBombCard::bomb(const std::shared_ptr<BattleCardView>& battleCardView, std::function<void()> onComplete) {
  CSoundManager::getInstance()->playSoundByName("hitcard_sui", 1, 1, 0);
  if (!battleCardView) {
    CToolLog::o()->warn("SBombCard: no card to shatter");
    nextGpuFrame(std::move(onComplete));
    return;
  }
  battleCardView->setVisible(false);
  auto tempcardView = battleCardView->sBattleCardView();
  auto texture = tempcardView ? CToolStarlingImage::drawStarlingToTexture(*tempcardView) : nullptr;
  auto bombMC = splitClip();
  auto* parent = tempcardView ? tempcardView->parent() : nullptr;
  // Either half may exist without the other, so whatever was made is released here.
  if (!bombMC || !parent) {
    CToolLog::o()->warn(std::string("SBombCard: no ") + kSplitClip + " in " + kSplitLibrary +
                        " or no place to play it: the card leaves without pieces");
    if (bombMC) bombMC->dispose();
    battleCardView->moveOut();
    if (texture) texture->dispose();
    nextGpuFrame(std::move(onComplete));
    return;
  }
  bool logged = false;
  for (int i = 0; i < bombMC->numChildren(); ++i) {
    auto piece = std::dynamic_pointer_cast<SwfMovieClip>(bombMC->getChildAt(i));
    auto sprite = piece ? piece->getSprite("piecespr") : nullptr;
    auto fan = sprite && sprite->numChildren() > 0 ? std::dynamic_pointer_cast<VUXTriangleFan>(sprite->getChildAt(0))
                                                   : nullptr;
    // Also reached when the child is no clip, "piecespr" is missing or it has no children; the
    // other pieces still play.
    if (!fan) {
      if (!logged) CToolLog::o()->warn(std::string("SBombCard: a piece of ") + kSplitClip + " without its fan is skipped");
      logged = true;
      continue;
    }
    fan->setTexture(texture);
  }
  // Position, pivot and parent are taken from the twin before moveOut, so the pieces start where
  // the card stood.
  bombMC->setX(tempcardView->x());
  bombMC->setY(tempcardView->y());
  bombMC->setPivotX(tempcardView->pivotX());
  bombMC->setPivotY(tempcardView->pivotY());
  parent->addChild(bombMC);
  battleCardView->moveOut();
  auto done = std::make_shared<bool>(false);
  bombMC->setCompleteFunction([done, texture, onComplete = std::move(onComplete)](SwfMovieClip& clip) {
    // The clip may pass its last frame again; a second run would dispose the drawing and call back
    // twice.
    if (*done) return;
    *done = true;
    // Removal can drop the last reference to the clip, so it is held until the callback has run.
    auto keep = clip.shared_from_this();
    clip.removeFromParent(true);
    if (texture) texture->dispose();
    if (onComplete) onComplete();
  });
}
