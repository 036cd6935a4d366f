/*
 * Builds the banner from library pictures at initialisation, then lets a two-step timeline move
 * it. The timeline reaches finish through a weak pointer, so it never keeps the banner alive.
 */
#include "views/RoundTipView.h"

#include "artlib/SwfImage.h"
#include "model/BattleConsts.h"
#include "tw/TimelineLite.h"
#include "views/TableArt.h"

RoundTipView::RoundTipView(int roundNum, std::function<void()> onComplete)
    : VUXSprite("RoundTipView"), _roundNum(roundNum), _onComplete(std::move(onComplete)) {}

RoundTipView::~RoundTipView() {
  if (_timeline) _timeline->kill();
}

void RoundTipView::initialize() {
  VUXSprite::initialize();
  if (auto tip = tableart::image(LIBRARY, "img_roundtip")) {
    tip->setY(5);
    addChild(tip);
  }
  std::string number = "img_round" + std::to_string(_roundNum);
  // The number picture is optional: without it the banner still slides and calls back.
  if (tableart::hasImage(LIBRARY, number))
    if (auto img = tableart::image(LIBRARY, number)) {
      img->setX(244);
      addChild(img);
    }
  setX(327.2);
  setY(287.45);
  // Speed divides the durations: at 2 the moves take 0.15 s and 0.3 s.
  double speed = BattleParams::battleSpeed();
  std::weak_ptr<RoundTipView> weak = std::static_pointer_cast<RoundTipView>(shared_from_this());
  _timeline = tw::TimelineLite::create([weak] {
    if (auto self = weak.lock()) self->finish();
  });
  _timeline->to(shared_from_this(), 0.3 / speed, tw::Vars{{"x", 227.2}}.setEase(&tw::Circ::easeOut));
  _timeline->to(shared_from_this(), 0.6 / speed, tw::Vars{{"x", 427.2}}.setEase(&tw::Circ::easeInOut));
}

void RoundTipView::finish() {
  auto keep = shared_from_this();
  // Taken out before removeFromParent, whose disposal clears _onComplete and would lose the call.
  auto done = std::move(_onComplete);
  _onComplete = nullptr;
  _timeline = nullptr;
  removeFromParent(true);
  if (done) done();
}

void RoundTipView::dispose() {
  if (_timeline) _timeline->kill();
  _timeline = nullptr;
  _onComplete = nullptr;
  VUXSprite::dispose();
}
