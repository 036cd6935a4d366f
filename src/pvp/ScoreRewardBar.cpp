/*
 * Shows how far a counted value has come along up to four reward thresholds and lets the player
 * claim the rewards reached. init finds the art's children and wires the clicks; refresh then
 * draws the fill and sets the status of the listed boxes, which clickBox uses to choose between a
 * claim and a hint. A successful claim feeds the server's new list back into refresh instead of
 * marking its box directly. The object must already be held by a shared_ptr when init runs,
 * because the handlers reach it through weak_from_this.
 */
#include "pvp/ScoreRewardBar.h"

#include <algorithm>
#include <cmath>

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/MessageBox.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "rt/Loop.h"

namespace {
constexpr size_t kBoxes = 4;

// Entries past the fourth are ignored and a value that is not an array counts as empty, so an
// index below this result fits both the list and _boxes.
size_t counted(const rt::Value& list) { return list.isArray() ? std::min(list.size(), kBoxes) : 0; }

// NaN stands for an entry without a threshold. Comparisons with it are false, so the box of such
// an entry stays closed unless the entry is marked accepted.
double entryValue(const rt::Value& entry) { return entry.isObject() ? entry.get("score").toNumber() : NAN; }

std::shared_ptr<fl::Sprite> stageCatcher() {
  auto* config = CApplicationConfig::o();
  auto sprite = std::make_shared<fl::Sprite>();
  // The fully transparent bitmap gives the otherwise empty sprite a stage-size area to be hit;
  // with mouseChildren off, the sprite itself is the target of the click.
  sprite->addChild(std::make_shared<fl::Bitmap>(
      std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000)));
  sprite->setMouseChildren(false);
  return sprite;
}

void writeBarText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}
}  // namespace

ScoreRewardBar::ScoreRewardBar(std::shared_ptr<fl::MovieClip> bar, std::weak_ptr<fl::DisplayObjectContainer> host,
                               Options options)
    : _bar(std::move(bar)), _host(std::move(host)), _options(std::move(options)) {}

// Walks the thresholds in list order, so they must ascend. With b = 0 and thresholds 10 and 20, a
// value of 15 stops at i = 1 and runs from e = 175.25 to c = 270 by (15 - 10) / (20 - 10), giving
// 222.625; a value of 20 returns FILL_END before the loop.
double ScoreRewardBar::fillWidth(double value, const rt::Value& list, double b) {
  size_t n = counted(list);
  if (n == 0) return 0;
  if (value >= entryValue(list[n - 1])) return FILL_END;
  for (size_t i = 0; i < n; ++i) {
    double d = entryValue(list[i]);
    // The first segment starts at 5 and counts from 0, so a value of 0 still shows a fill of 5.
    // Later segments start behind the previous box and count from its threshold, cut to an
    // integer.
    if (value < d) {
      double c = double(i) * 165 + 105 - b;
      double e = i == 0 ? 5 : double(i - 1) * 165 + 105 - b + 70.25;
      double f = i == 0 ? 0 : rt::Value(entryValue(list[i - 1])).toInt();
      return e + (c - e) * (value - f) / (d - f);
    }
    // An exact hit on a threshold before the last one ends the fill at that box: with b = 0 and i
    // = 0 this is 135.125.
    if (value == d) return double(i) * 165 + 100 - b + 35.125;
  }
  return 0;  // thresholds that are not numbers: no fill
}

void ScoreRewardBar::init() {
  if (!_bar) return;
  if (auto tip = _bar->getChild<fl::DisplayObject>("openBoxTip")) tip->setVisible(false);
  std::weak_ptr<ScoreRewardBar> me = weak_from_this();
  for (size_t x = 1; x <= kBoxes; ++x) {
    Box& box = _boxes[x - 1];
    // Resetting the box drops the status and entry of an earlier list, so a click is ignored until
    // refresh supplies a new entry.
    box = Box{};
    box.clip = _bar->getChild<fl::MovieClip>("box" + std::to_string(x));
    if (!box.clip) continue;
    box.clip->gotoAndStop(1);
    if (auto inner = box.clip->getChild<fl::MovieClip>("boxMC")) inner->gotoAndStop(1);
    box.clip->setMouseChildren(false);
    // _wired keeps a repeated init from adding a second listener, which would make one click act
    // twice. The lambda holds a weak pointer, so the listener does not keep the bar alive.
    if (!_wired) {
      int index = int(x - 1);
      box.clip->addEventListener("click", rt::EventListener([me, index](rt::Event&) {
                                   if (auto self = me.lock()) self->clickBox(index);
                                 }),
                                 false, 0, true);
    }
    writeBarText(box.clip->getChild<fl::TextField>("boxName"),
          CToolLanguage::o()->getLanguageString("HALL_LADDER_REWARD_BOX" + std::to_string(x)));
  }
  if (auto progress = _bar->getChild<fl::MovieClip>("progressBar")) {
    if (auto mask = progress->getChild<fl::DisplayObject>("mask")) mask->setWidth(0);
    progress->setMouseEnabled(false);
    progress->setMouseChildren(false);
  }
  if (auto circle = _bar->getChild<fl::MovieClip>("barCircle")) {
    circle->setMouseEnabled(false);
    circle->setMouseChildren(false);
  }
  if (auto intro = _bar->getChild<fl::DisplayObject>("introButton"); intro && !_wired)
    intro->addEventListener("click", rt::EventListener([me](rt::Event&) {
                              if (auto self = me.lock()) self->showOrHideIntro();
                            }),
                            false, 0, true);
  _wired = true;
}

void ScoreRewardBar::refresh(const rt::Value& list) {
  if (_disposed || !_bar) return;
  // The list is stored even when it is empty. In that case the boxes and the fill are left as they
  // were, and hideWithoutList decides whether the bar disappears.
  _list = list;
  size_t n = counted(list);
  if (n == 0) {
    if (_options.hideWithoutList) _bar->setVisible(false);
    return;
  }
  _bar->setVisible(true);
  double value = _options.value ? _options.value() : 0;
  auto progress = _bar->getChild<fl::MovieClip>("progressBar");
  // The progress bar's own x is passed as b, because the box positions in fillWidth are relative
  // to the bar clip while the mask is measured inside the progress bar.
  double w = fillWidth(value, list, progress ? progress->x() : 0);
  auto mask = progress ? progress->getChild<fl::DisplayObject>("mask") : nullptr;
  if (mask) {
    mask->setWidth(w);
    if (auto circle = _bar->getChild<fl::DisplayObject>("barCircle")) circle->setX(mask->width());
  }
  for (size_t i = 0; i < n; ++i) {
    Box& box = _boxes[i];
    rt::Value entry = list[i];
    box.rewardid = entry.isObject() ? entry.get("id") : rt::Value();
    box.reward = entry;
    if (!box.clip) continue;
    auto inner = box.clip->getChild<fl::MovieClip>("boxMC");
    // An accepted entry is opened whatever the value is. Otherwise the comma expression first puts
    // the clip back on frame 1 and then compares: at a value of 15, an unaccepted threshold of 10
    // becomes claimable and one of 20 stays closed.
    if (entry.isObject() && entry.get("accepted").truthy()) {
      box.clip->gotoAndStop(2);
      box.status = BOX_STATUS_OPEN;
    } else if (box.clip->gotoAndStop(1), entryValue(entry) <= value) {
      if (inner) inner->gotoAndPlay(1);
      box.status = BOX_STATUS_NEED_OPEN;
    } else {
      if (inner) inner->gotoAndStop(1);
      box.status = BOX_STATUS_CLOSE;
    }
  }
}

void ScoreRewardBar::clickBox(int index) {
  if (_disposed || index < 0 || index >= int(kBoxes)) return;
  const Box& box = _boxes[size_t(index)];
  if (!box.reward.isObject()) {
    CToolLog::o()->debug("ScoreRewardBar: box " + std::to_string(index + 1) + " has no reward; the click is ignored");
    return;
  }
  // An opened box matches neither branch, so clicking it does nothing.
  if (box.status == BOX_STATUS_NEED_OPEN) acceptReward(index);
  else if (box.status == BOX_STATUS_CLOSE) showOpenBoxTip(index);
}

void ScoreRewardBar::acceptReward(int index) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<ScoreRewardBar> me = weak_from_this();
  // The status stays claimable while the request runs and after a failure, so the player can try
  // again; the loading module is entered before the request goes out.
  int32_t rewardid = _boxes[size_t(index)].rewardid.toInt();
  CRemoteCall::o()->request(
      _options.claimRoute, rt::Value::object({{"rewardid", rewardid}}), CRemoteCall::Action([me](const rt::Value& reply) {
        // The loading module is left before the check on the bar, so it also closes when the bar
        // was disposed while the request was running.
        CEngine::exitModule("CModuleNetworkLoading");
        auto self = me.lock();
        if (!self || self->_disposed) return;
        // A success without the new list is a failure too: nothing could be shown as opened. The player
        // is told either way: the server's text, else the general failure text (the connection-failure
        // text when nothing came back).
        if (!reply.isObject() || reply.get("errcode").truthy() || !reply.get("rewardList").isArray()) {
          CToolLog::o()->warn("ScoreRewardBar: the claim " + self->_options.claimRoute +
                              " failed or came without its list: " + rt::JSON::stringify(reply));
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
          return;
        }
        self->refresh(reply.get("rewardList"));
        RewardBox::popWithData(nullptr, reply.get("rewardPopInfo"));
      }));
}

void ScoreRewardBar::showOpenBoxTip(int index) {
  const Box& box = _boxes[size_t(index)];
  auto tip = _bar->getChild<fl::DisplayObjectContainer>("openBoxTip");
  if (!tip || !box.clip) return;
  tip->setVisible(true);
  // The tip keeps a fixed offset from its box: a box at x 425.45 puts it at 395.95, which is 29.5
  // to the left.
  tip->setX(box.clip->x() - 425.45 + 395.95);
  double value = _options.value ? _options.value() : 0;
  // The value is read anew here, not taken from the last refresh. A threshold of 20 at a value of
  // 15 reports 5; a fraction is cut off.
  int missing = rt::Value(entryValue(box.reward) - value).toInt();
  auto name = box.clip->getChild<fl::TextField>("boxName");
  writeBarText(tip->getChild<fl::TextField>("tipText"),
        "开启" + (name ? name->text() : std::string()) + "只差" + std::to_string(missing) + _options.tipEnding);
  if (!_openBoxBg) {
    _openBoxBg = stageCatcher();
    // The catcher becomes a child of the bar, so the bar's position is subtracted to bring it back
    // to the origin of the bar's parent.
    _openBoxBg->setX(-_bar->x());
    _openBoxBg->setY(-_bar->y());
    std::weak_ptr<ScoreRewardBar> me = weak_from_this();
    _openBoxBg->addEventListener("click", rt::EventListener([me](rt::Event&) {
                                   if (auto self = me.lock()) self->hideTip();
                                 }));
  }
  // Index 0 puts the catcher behind the bar's other children, so the boxes above it still receive
  // their own clicks.
  _bar->addChildAt(_openBoxBg, 0);
  // A timer left from an earlier tip would hide this one too soon, so it is cleared before a new
  // one starts. The exchange also zeroes the id that tipPending reads.
  if (_openBoxTimeout) rt::clearTimeout(std::exchange(_openBoxTimeout, 0u));
  std::weak_ptr<ScoreRewardBar> me = weak_from_this();
  _openBoxTimeout = rt::setTimeout(
      [me] {
        if (auto self = me.lock()) {
          // The timer has fired, so its id is dropped before hideTip, which would otherwise try to
          // clear it.
          self->_openBoxTimeout = 0;
          self->hideTip();
        }
      },
      TIP_MS);
}

void ScoreRewardBar::hideTip() {
  if (_openBoxTimeout) rt::clearTimeout(std::exchange(_openBoxTimeout, 0u));
  if (auto tip = _bar ? _bar->getChild<fl::DisplayObject>("openBoxTip") : nullptr) tip->setVisible(false);
  if (_openBoxBg && _openBoxBg->parent()) _openBoxBg->parent()->removeChild(_openBoxBg);
}

void ScoreRewardBar::showOrHideIntro() {
  if (_disposed || !_tips.truthy()) return;
  auto host = _host.lock();
  if (!host) return;
  // The overlay is built at the first opening, with the picture taken from the tips held then;
  // later calls add or remove the same sprite.
  if (!_scoreRewardRuleImage) {
    _scoreRewardRuleImage = std::make_shared<fl::Sprite>();
    _scoreRewardRuleImage->setMouseChildren(false);
    rt::Value pic = _tips.isObject() ? _tips.get("pic") : rt::Value();
    std::string name = pic.isString() ? pic.asString() : std::string();
    // The check needs the full key with its "media/" prefix, while the loader is given the bare
    // name.
    if (!name.empty() && FPathUtils::isValidKey("media/" + name)) {
      auto loader = std::make_shared<VFlashImageLoader>();
      loader->setX(_tips.get("x").toNumber());
      loader->setY(_tips.get("y").toNumber());
      _scoreRewardRuleImage->addChild(loader);
      loader->setImageSource(name);
    } else {
      CToolLog::o()->warn("ScoreRewardBar: the intro picture \"" + name + "\" is not a content key; no picture");
    }
    // The catcher lies over the picture and covers the stage, so clicks beside the picture reach
    // the overlay as well.
    _scoreRewardRuleImage->addChild(stageCatcher());
    std::weak_ptr<ScoreRewardBar> me = weak_from_this();
    _scoreRewardRuleImage->addEventListener("click", rt::EventListener([me](rt::Event& e) {
                                              if (auto self = me.lock()) self->onIntroClick(e);
                                            }));
  }
  if (!_scoreRewardRuleImage->parent()) host->addChild(_scoreRewardRuleImage);
  else _scoreRewardRuleImage->parent()->removeChild(_scoreRewardRuleImage);
}

void ScoreRewardBar::onIntroClick(rt::Event& e) {
  auto* mouse = dynamic_cast<fl::MouseEvent*>(&e);
  rt::Value spots = _tips.isObject() ? _tips.get("cardTips") : rt::Value();
  if (mouse && spots.isArray()) {
    for (size_t i = 0; i < spots.size(); ++i) {
      rt::Value s = spots[i];
      if (!s.isObject()) continue;
      double x = s.get("x").toNumber(), y = s.get("y").toNumber();
      double w = s.get("weight").toNumber(), h = s.get("height").toNumber();
      // Numbers only: a spot with a part that is not one is skipped.
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) continue;
      // The left and top edges belong to a spot, the right and bottom ones do not: x 100 with a
      // "weight" of 50 takes 100 up to but not including 150. Where spots overlap, the first in
      // the list wins. The return leaves the overlay open under the card.
      if (mouse->localX >= x && mouse->localX < x + w && mouse->localY >= y && mouse->localY < y + h) {
        auto card = std::make_shared<Card>();
        card->initWithCardid(s.get("cardid").toInt());
        CEngine::enterModule("CModuleCardShow", rt::Value(card));
        return;
      }
    }
  }
  if (_scoreRewardRuleImage && _scoreRewardRuleImage->parent())
    _scoreRewardRuleImage->parent()->removeChild(_scoreRewardRuleImage);
}

void ScoreRewardBar::dispose() {
  // The flag makes a late claim reply stop after closing the loading module, and turns later
  // refresh, clickBox and showOrHideIntro calls into no-ops.
  _disposed = true;
  if (_openBoxTimeout) rt::clearTimeout(std::exchange(_openBoxTimeout, 0u));
}
