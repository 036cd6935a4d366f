/*
 * Lowers the frame rate of a shared art library while change-number clips play. The before hook
 * takes a share and the after hook returns it through release(); the total and the saved rate sit
 * in one game-slot record, each panel's own shares in _playing. dispose and the destructor both
 * return what is left, and the later of them finds nothing to do.
 */
#include "tutorial/GuidePlayerPanel.h"

#include <algorithm>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace beforeguide {

namespace {
struct Slowing {
  int clips = 0;
  int savedFps = 0;
};

Slowing& slowing() {
  return GameSlot::current().single<Slowing>([] { return std::make_shared<Slowing>(); });
}

std::shared_ptr<Swf> library() {
  auto swf = StarlingSwfManager::o()->getSwf(GuidePlayerPanel::LIBRARY);
  if (!swf) CToolLog::o()->debug("GuidePlayerPanel: the art library battle_normal is not loaded");
  return swf;
}

void release() {
  Slowing& s = slowing();
  if (s.clips <= 0) return;
  if (--s.clips > 0) return;
  if (auto swf = library()) swf->setFps(s.savedFps);
}
}  // namespace

GuidePlayerPanel::~GuidePlayerPanel() { giveBackAll(); }

int GuidePlayerPanel::slowingClips() { return slowing().clips; }

void GuidePlayerPanel::showLifeAnimation(const rt::Value& result, int direction) {
  _numberMaxFrame = LIFE_FRAMES;
  PlayerPanel::showLifeAnimation(result, direction);
}

void GuidePlayerPanel::_beforeAddChangeNumMC(const std::shared_ptr<SwfMovieClip>&) {
  auto swf = library();
  if (!swf) return;
  Slowing& s = slowing();
  if (s.clips == 0) {
    s.savedFps = swf->fps();
    // Integer division: 24 fps becomes 4 and 20 becomes 3, so only the saved value can restore the
    // rate.
    swf->setFps(std::max(1, s.savedFps / SLOWING));  // a library under 6 fps keeps 1
  }
  ++s.clips;
  ++_playing;
}

void GuidePlayerPanel::_afterAddChangeNumMC(const std::shared_ptr<SwfMovieClip>&) {
  // Zero when the before hook found no library and so took no share; another panel's share must
  // not be returned here.
  if (_playing <= 0) return;
  --_playing;
  release();
}

void GuidePlayerPanel::giveBackAll() {
  while (_playing > 0) {
    --_playing;
    release();
  }
}

void GuidePlayerPanel::dispose() {
  giveBackAll();
  PlayerPanel::dispose();
}

}  // namespace beforeguide
