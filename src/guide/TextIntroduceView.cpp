/*
 * Scrolls a long text behind a fixed window by chaining timed steps: start() arms a one-second
 * delay, checkScroll() measures the text and tweens it upward, and onShowComplete() arms the end
 * pause, after which the view hides and the callback runs. Each step keeps its handle in a member
 * while it is pending, so cancelPending() can break the chain at any of them. initIntroduce() has
 * to set the text before the delay ends, because its height is read only then.
 */
#include "guide/TextIntroduceView.h"

#include "fl/Display.h"
#include "fl/TextField.h"
#include "guide/DramaDialogView6.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"

TextIntroduceView::TextIntroduceView() : VFlashLayer("TextIntroduceView") { initView(); }

TextIntroduceView::~TextIntroduceView() { cancelPending(); }

void TextIntroduceView::initView() {
  setVisible(false);
  _bg = std::make_shared<DramaDialogView6>();
  addChild(_bg);
  _bg->show();
  _bg->removeListeners();
  _introduce = _bg->contentTxt();
  _introduce->setAutoSize("left");
  _introduce->setWidth(TEXT_WIDTH);
  _introduce->setWordWrap(true);
  _mask = std::make_shared<fl::Sprite>();
  _mask->graphics().beginFill(0xFFFFFF, 1);
  _mask->graphics().drawRect(0, 0, TEXT_WIDTH, WINDOW_HEIGHT);
  _mask->graphics().endFill();
  addChild(_mask);
  _introduce->setMask(_mask);
  // The window sits where the panel lays its text out.
  fl::Point at = globalToLocal(_introduce->localToGlobal({0, 0}));
  // The mask is a child of this view and does not follow the text when it moves, so the text's
  // origin is first converted into this view's coordinates.
  _mask->setX(at.x);
  _mask->setY(at.y);
}

void TextIntroduceView::initIntroduce(const std::string& introduce, std::function<void()> callback,
                                      bool useTween) {
  _introduce->setText(introduce);
  _introduce->setX(TEXT_X);
  _introduce->setY(TEXT_Y);
  _callback = std::move(callback);
  _bg->setUseTween(useTween);
}

void TextIntroduceView::start() {
  setVisible(true);
  if (_delayTweenInst) _delayTweenInst->kill();
  std::weak_ptr<TextIntroduceView> weak = std::static_pointer_cast<TextIntroduceView>(self());
  _delayTweenInst = tw::TweenLite::delayedCall(1, [weak] {
    if (auto me = weak.lock()) me->checkScroll();
  });
}

void TextIntroduceView::checkScroll() {
  _delayTweenInst = nullptr;
  // A text 400 high overflows by 400 - 246.35 = 153.65, so from y = 190 it ends at 36.35. The
  // duration is fixed, so a longer text moves faster.
  double overflow = _introduce->height() - WINDOW_HEIGHT;
  if (overflow <= 0) return;
  std::weak_ptr<TextIntroduceView> weak = std::static_pointer_cast<TextIntroduceView>(self());
  _tweenInst = tw::TweenLite::to(_introduce, SPEED,
                                 tw::Vars{{"y", _introduce->y() - overflow}}
                                     .setEase(&tw::Linear::easeNone)
                                     .setOnComplete([weak] {
                                       if (auto me = weak.lock()) me->onShowComplete();
                                     }));
}

void TextIntroduceView::onShowComplete() {
  _tweenInst = nullptr;
  std::weak_ptr<TextIntroduceView> weak = std::static_pointer_cast<TextIntroduceView>(self());
  // The end pause is held like the other pending steps, so a stop() during it ends the introduction
  // without the end step.
  _endPauseInst = tw::TweenLite::delayedCall(3, [weak] {
    auto me = weak.lock();
    if (!me) return;
    // Cleared first, so that stop() does not kill the very call that is running.
    me->_endPauseInst = nullptr;
    me->stop();
    if (auto cb = me->_callback) cb();
  });
}

void TextIntroduceView::cancelPending() {
  for (auto* t : {&_tweenInst, &_delayTweenInst, &_endPauseInst}) {
    if (*t) (*t)->kill();
    *t = nullptr;
  }
}

void TextIntroduceView::stop() {
  cancelPending();
  setVisible(false);
}
