/*
 * Draws the month as a path of cells with a hopping piece, takes the check-in and arms what
 * follows it. Initializing builds the display from the state data and then sets the next-check-in
 * timers. A click on the button sends the request; success moves the piece one cell, shows the
 * reward and only then lets a click close the map, while failure shows a message and allows
 * closing at once. Cell positions in drawing and moving both rest on the offset t from pathOf. The
 * timers belong to a shared pair and outlive the view.
 */
#include "checkin/CheckinMapView.h"

#include <cmath>
#include <optional>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "checkin/CheckinDates.h"
#include "common/MessageBox.h"
#include "data/AchDataManager.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "extensions/NotificationManager.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/ManufacturerUtils.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/FaceRules.h"
#include "rewards/RewardBox.h"
#include "rewards/RewardBoxBigCard.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "services/FeatureServices.h"
#include "services/GameInitServices.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"

namespace {

void logMap(const std::string& what) { CToolLog::o()->warn("CheckinMapView: " + what); }

// A reply's day count: a whole number from 0 to a month's days; nothing for any other value (a text, a
// fraction, a negative or far too great number, which would not even convert to an int).
std::optional<int> dayCount(const rt::Value& v) {
  if (!v.isNumber()) return std::nullopt;
  const double d = v.asNumber();
  // Written as a negated range so that NaN, which fails both comparisons, is turned away before
  // the conversion to int.
  if (!(d >= 0 && d <= CheckinDataManager::MONTH_MAX_DAY_LEN) || d != std::floor(d)) return std::nullopt;
  return static_cast<int>(d);
}

std::string text(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

// The run's pair of next-check-in timers, shared by every map.
struct CheckinTimers {
  rt::TimerHandle first, second;
};
CheckinTimers& timers() {
  return GameSlot::current().single<CheckinTimers>([] { return std::make_shared<CheckinTimers>(); });
}

// The first reward of the row whose value is above 0, as {name, value}; none: an empty list.
rt::Value firstReward(const rt::Value& row) {
  rt::Value out = rt::Value::array();
  if (!row.isObject()) return out;
  // The order of the names decides when a row has several rewards. A row with coin 0 and cardid 12
  // gives one entry, cardid with 12.
  for (const char* name : {"coin", "diamond", "ticket", "cardid"})
    if (row.get(name).toNumber() > 0) {
      out.push(rt::Value::object({{"name", name}, {"value", row.get(name)}}));
      break;
    }
  return out;
}

void setField(const std::shared_ptr<fl::TextField>& field, const std::string& value) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(value));
}

}  // namespace

// Data that is not an object becomes an empty one, so later reads find no values and the map
// counts as already checked in.
CheckinMapView::CheckinMapView(rt::Value checkinData, rt::Value callback)
    : VFlashLayer("CheckinView"),
      _checkinData(checkinData.isObject() ? std::move(checkinData) : rt::Value::object()),
      _callback(std::move(callback)) {}

CheckinMapView::~CheckinMapView() {
  if (_tween) _tween->kill();
}

// Works out the path's offset t: how many leading cells are skipped when the first check-in fell
// in this month and CanOverCheckin is false for it. With 30 days, 30 rows and a first check-in on
// the 5th, t is 5 - 0 - 1 = 4; with 31 days and 30 rows it is 3. In other cases t stays 0. Without
// a readable checkin date there is no path at all.
std::optional<CheckinMapView::Path> CheckinMapView::pathOf(const rt::Value& state, bool copyLastRow) {
  const auto checkin = checkinDateMs(state.get("checkin"));
  if (!checkin) return std::nullopt;
  Path p;
  p.checkin = *checkin;
  p.rowCount = static_cast<int>(CheckinDataManager::GetRewardInfoLength(*checkin));
  p.days = static_cast<int>(CheckinDataManager::GetTotalDaysOfMonth(*checkin));
  p.rows = CheckinDataManager::GetAllRewardInfoByDate(*checkin);
  if (!p.rows.isArray()) p.rows = rt::Value::array();
  const auto first = checkinDateMs(state.get("firstcheckin"));
  if (first && CheckinDataManager::IsSameMonth(*first, *checkin) && !CheckinDataManager::CanOverCheckin(*first)) {
    p.t = rt::localDate(*first).date - (p.days - p.rowCount) - 1;
    if (p.t < 0) p.t = 0;
    // With an offset, only the first rowCount - t rows are drawn, so the month's last row is put
    // in the last drawn place. With 30 rows and t = 4, index 25 receives row 29. The write goes to
    // a fresh array, leaving the manager's list as it was.
    if (copyLastRow && p.rowCount > 0 && p.rowCount - p.t - 1 >= 0) {
      rt::Value copy = rt::Value::array();
      for (const auto& r : p.rows.items()) copy.push(r);
      copy.setAt(static_cast<size_t>(p.rowCount - p.t - 1), p.rows[static_cast<size_t>(p.rowCount - 1)]);
      p.rows = copy;
    }
  }
  return p;
}

// Returns null for a negative index, a missing map or an unknown cell, so callers test the result.
std::shared_ptr<fl::MovieClip> CheckinMapView::cell(int index) const {
  if (!_mapMC || index < 0) return nullptr;
  const std::string name = "day" + std::to_string(index);
  // A card's cell has been lifted from the map onto the view.
  if (auto c = _mapMC->getChild<fl::MovieClip>(name)) return c;
  return getChild<fl::MovieClip>(name);
}

void CheckinMapView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  // Runs even when the map symbol or the date is missing, since the timers depend on nexttime
  // alone.
  SetNextCheckinTime();
}

void CheckinMapView::_initView() {
  std::weak_ptr<CheckinMapView> me = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  _onCheckin = rt::EventListener::bindWeak(me, &CheckinMapView::_onCheckinButtonClick);
  _onClose = rt::EventListener::bindWeak(me, &CheckinMapView::_onCheckinMapCliked);
  auto cls = CClass::getClassDirect(MAP_SYMBOL, LIBRARY);
  _mapMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto* config = CApplicationConfig::o();
  // A fully transparent bitmap of stage size gives the closing sprite an area that can be clicked.
  auto data = std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000);
  _clickLayer = std::make_shared<fl::Sprite>();
  _clickLayer->addChild(std::make_shared<fl::Bitmap>(data, "auto", false));
  if (!_mapMC) {
    logMap(std::string("no symbol ") + MAP_SYMBOL + "; only the closing layer");
    addChild(_clickLayer);
    _armClickLayer();
    return;
  }
  // The order sets what gets the click: the closing layer covers the map, and the button is then
  // moved from the map onto the view, above that layer.
  addChild(_mapMC);
  addChild(_clickLayer);
  _checkinBtn = _mapMC->getChild<fl::DisplayObject>("checkinBtn");
  auto button = _checkinBtn;
  auto label = _mapMC->getChild<fl::DisplayObject>("didCheckinLabel");
  if (button) addChild(button);
  const rt::Value state = _checkinData.get("state");
  // A state other than the number 200 counts as already checked in, so the map can be closed from
  // the start.
  _userDidCheckin = !(state.isNumber() && state.asNumber() == 200);
  if (!_userDidCheckin) {
    if (button) {
      button->setVisible(true);
      button->addEventListener("click", _onCheckin);
    }
    if (label) label->setVisible(false);
  } else {
    _showCheckedIn();
    _armClickLayer();
  }

  // Asks for the copied last row because this path is used for drawing; the reward lookup after a
  // check-in asks for the plain rows.
  const auto path = pathOf(_checkinData, true);
  setField(_mapMC->getChild<fl::TextField>("checkinText"), text("CHECKIN_MAP_TEXT"));
  if (auto welcome = _mapMC->getChild<fl::TextField>("welcomeText")) {
    const rt::Value user = CEngine::getData("CDataUserInfo");
    const rt::Value nickname = user.isObject() ? user.get("nickname") : rt::Value("");
    welcome->setAutoSize("left");
    setField(welcome, text("CHECKIN_MAP_WELCOME2",
                           rt::Value::object({{"value1", nickname.isNullish() ? "" : nickname.toString()},
                                              {"productName", config->productName()}})));
  }
  if (!path) {
    logMap("checkin " + rt::JSON::stringify(_checkinData.get("checkin")) + " is no date; no path, only closing");
    if (button) button->setVisible(false);
    // May be the second call when the user had already checked in; _armClickLayer ignores repeats.
    _armClickLayer();
    return;
  }
  setField(_mapMC->getChild<fl::TextField>("month"), CheckinDataManager::GetMonth(path->checkin) + text("TIME_MONTH"));

  const int t = path->t;
  // Hides the cells before the start, then brings cell 0 back on top of the start cell's place.
  // With t = 4, cells 0 to 3 vanish and cell 0 reappears where cell 4 stands.
  for (int i = 0; i < t; ++i)
    if (auto c = cell(i)) c->setVisible(false);
  if (auto start = cell(t)) {
    start->setVisible(true);
    if (auto block = start->getChild<fl::DisplayObject>("block")) block->setVisible(false);
    if (auto zero = cell(0)) {
      zero->setVisible(true);
      zero->setX(start->x());
      zero->setY(start->y());
    }
  }
  // The bar's frame goes back by one for each skipped cell: t = 4 stops it at frame 16.
  if (auto bar = _mapMC->getChild<fl::MovieClip>("progressBar")) bar->gotoAndStop(20 - t);

  _chessMC = _mapMC->getChild<fl::MovieClip>("me");
  const auto counted = dayCount(_checkinData.get("days"));
  if (!counted)
    logMap("days " + rt::JSON::stringify(_checkinData.get("days")) +
           " of main.checkinHandler.getUserCheckinState is no day count; the piece stays at the month's start");
  // An unreadable count is treated as 0, which puts the piece on the start cell t. With 3 days and
  // t = 4 it stands on cell 7.
  const int days = counted.value_or(0);
  if (_chessMC) {
    if (auto on = cell(days + t)) {
      _chessMC->setX(on->x());
      _chessMC->setY(on->y());
    } else {
      logMap("no cell day" + std::to_string(days + t) + " for the piece; it stays where the art has it");
    }
    // Must follow the placement, because the hop takes its target from the piece's current y.
    _tweenChessUp();
  }

  // Row i belongs to cell t + 1 + i, as the start cell carries no reward. With 30 rows and t = 4,
  // rows 0 to 25 fill cells 5 to 30.
  for (int i = 0; i < path->rowCount - t; ++i) {
    auto target = cell(t + 1 + i);
    if (!target) {
      logMap("no cell day" + std::to_string(t + 1 + i) + "; the month's later rows are not drawn");
      break;
    }
    _drawRow(path->rows[static_cast<size_t>(i)], target);
  }
}

// Draws one thing per row: the first of coin, diamond and ticket that is present, else the card,
// else the plain block with the day's label. The earlier cases return, so a row with both coin and
// cardid shows the coin.
void CheckinMapView::_drawRow(const rt::Value& row, const std::shared_ptr<fl::MovieClip>& target) {
  auto block = target->getChild<fl::DisplayObject>("block");
  // A reward counts when it is not 0 by loose comparison.
  auto present = [&](const char* key) {
    const rt::Value v = row.isObject() ? row.get(key) : rt::Value();
    return !v.isNullish() && !rt::Value::looseEquals(v, 0);
  };
  for (const char* kind : {"coin", "diamond", "ticket"}) {
    if (!present(kind)) continue;
    auto cls = CClass::getClassDirect(std::string("checkin.") + kind, LIBRARY);
    auto icon = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (icon) {
      setField(icon->getChild<fl::TextField>("value"), "×" + row.get(kind).toString());
      target->addChild(icon);
    }
    // Hidden even when the icon's symbol was not found, so the cell is then left without either.
    if (block) block->setVisible(false);
    return;
  }
  if (present("cardid")) {
    auto card = std::make_shared<Card>();
    card->initWithCardid(static_cast<int32_t>(row.get("cardid").toNumber()));
    _cardInfo = card;
    auto picture = std::make_shared<VFlashImageLoader>();
    const rt::Value headpic = card->get("headpic");
    const std::string pic = headpic.isNullish() ? "" : headpic.toString();
    // A refused picture leaves the loader without a source; the click listener is added all the
    // same.
    if (facerules::acceptedPicture(pic, "check-in cell", "the card's head picture")) picture->setImageSource(pic);
    picture->addEventListener("click", rt::EventListener([card](rt::Event&) {
                                CEngine::enterModule("CModuleCardShow", rt::Value(card));
                              }));
    target->addChild(picture);
    // Lifts the whole cell above the closing layer, so a click on the picture opens the card
    // instead of closing the map. From then on cell() finds it on the view. The piece is added
    // again afterwards to stay above the lifted cell.
    addChild(target);
    if (_chessMC) addChild(_chessMC);
    return;
  }
  if (block) block->setVisible(true);
  auto cls = CClass::getClassDirect("checkin.label", LIBRARY);
  if (auto label = cls ? cls->createAs<fl::MovieClip>() : nullptr) {
    const rt::Value date = row.isObject() ? row.get("date") : rt::Value();
    setField(label->getChild<fl::TextField>("date"), CheckinDataManager::GetDay(date.isNullish() ? "" : date.toString()));
    target->addChild(label);
  }
}

// Half of an endless hop: each half starts the other on completion, until the tween is killed or
// _disposed is set. The target is relative to the current y, so up and down must alternate or the
// piece would drift.
void CheckinMapView::_tweenChessUp() {
  if (!_chessMC || _disposed) return;
  std::weak_ptr<CheckinMapView> me = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  _tween = tw::TweenLite::to(_chessMC, HOP_SECONDS,
                             tw::Vars{{"y", _chessMC->y() - HOP}}.setEase(tw::Circ::easeOut).setOnComplete([me] {
                               if (auto self = me.lock()) self->_tweenChessDown();
                             }));
}

void CheckinMapView::_tweenChessDown() {
  if (!_chessMC || _disposed) return;
  std::weak_ptr<CheckinMapView> me = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  _tween = tw::TweenLite::to(_chessMC, HOP_SECONDS,
                             tw::Vars{{"y", _chessMC->y() + HOP}}.setEase(tw::Circ::easeIn).setOnComplete([me] {
                               if (auto self = me.lock()) self->_tweenChessUp();
                             }));
}

// The network-loading module entered here is left first thing in the reply, before the map is
// tested, so it goes away even when the map is already gone.
void CheckinMapView::_onCheckinButtonClick(rt::Event&) {
  if (_disposed) return;
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CheckinMapView> me = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  CRemoteCall::o()->request(ROUTE_CHECKIN, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              self->_userDidCheckin = true;
                              // A reply that is not an object gets a nonzero code and so fails. A
                              // missing code, 0 or an empty text counts as no error.
                              const rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value(203);
                              // A check-in taken answers the day count it reached: without it nothing moved.
                              const rt::Value days = reply.isObject() ? reply.get("days") : rt::Value();
                              // Success also needs a day count of at least 1, which lets
                              // _tweenChessToNext use d - 1 as a row index.
                              const bool failed = (!code.isUndefined() && !rt::Value::looseEquals(code, 0) &&
                                                   !(code.isString() && code.asString().empty())) ||
                                                  dayCount(days).value_or(0) < 1;
                              if (failed) {
                                const std::string message = NetWorkCheckUtil::failureText(reply);
                                CToolLog::o()->warn("CheckinMapView: the check-in failed: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(message));
                                // From here the player can close the map by clicking it.
                                self->_armClickLayer();
                                return;
                              }
                              // reply is known to be an object here, as any other kind has failed
                              // above.
                              if (ButtonService::inst()->ladderFightUnlocked())
                                self->_localNotification(reply.get("ctimev2"), reply.get("ctimev2n"));
                              self->_tweenChessToNext(reply);
                              self->_showCheckedIn();
                            }));
}

void CheckinMapView::_showCheckedIn() {
  if (_checkinBtn) _checkinBtn->setVisible(false);
  if (auto label = _mapMC ? _mapMC->getChild<fl::DisplayObject>("didCheckinLabel") : nullptr) label->setVisible(true);
}

// Moves from cell d + t - 1 to cell d + t, with the reward taken from row d - 1. For d = 3 and t =
// 4 the piece goes from cell 6 to cell 7 and row 2 is paid out, the same row that was drawn there.
void CheckinMapView::_tweenChessToNext(const rt::Value& checkinDate) {
  const int d = dayCount(checkinDate.get("days")).value_or(0);  // a check-in taken: 1 or more
  const auto path = pathOf(_checkinData, false);
  const int t = path ? path->t : 0;
  rt::Value reward = rt::Value::array();
  if (path && d >= 1 && static_cast<size_t>(d - 1) < path->rows.size()) reward = firstReward(path->rows[static_cast<size_t>(d - 1)]);
  auto from = cell(d + t - 1);
  auto to = cell(d + t);
  if (!path || !_chessMC || !from || !to) {
    logMap("no cell for the move to day" + std::to_string(d + t) + "; the piece stays");
    // The reward and the arming of the closing layer do not depend on the move, so they still
    // follow.
    _tweenChessUpEX(reward);
    return;
  }
  _tweenChessNext(from->x(), from->y(), to->x(), to->y(), reward);
}

void CheckinMapView::_tweenChessNext(double startX, double startY, double nextX, double nextY, const rt::Value& rewardData) {
  // The hop also drives y and would fight the move. Setting the start position afterwards removes
  // whatever height the piece had in mid-hop.
  if (_tween) _tween->kill();
  _chessMC->setX(startX);
  _chessMC->setY(startY);
  std::weak_ptr<CheckinMapView> me = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  _tween = tw::TweenLite::to(_chessMC, MOVE_SECONDS, tw::Vars{{"x", nextX}, {"y", nextY}}.setOnComplete([me, rewardData] {
                               if (auto self = me.lock()) self->_tweenChessUpEX(rewardData);
                             }));
}

// With a reward, the closing layer is armed by the callback given to the reward box rather than at
// once. Without one it is armed directly; otherwise the map could not be closed.
void CheckinMapView::_tweenChessUpEX(const rt::Value& rewardData) {
  if (_disposed) return;
  std::weak_ptr<CheckinMapView> me = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  auto arm = [me] {
    if (auto self = me.lock()) self->_armClickLayer();
  };
  if (rewardData.isArray() && !rewardData.empty()) {
    const rt::Value first = rewardData[0];
    // firstReward gives at most one entry, so testing the first is enough to choose between the
    // card's box and the ordinary one.
    if (first.get("name").isString() && first.get("name").asString() == "cardid") {
      RewardBoxBigCard::popWithData(static_cast<uint32_t>(first.get("value").toNumber()), arm);
    } else {
      RewardBox::popWithData(rt::Value(text("CHECKIN_REWARD_TEXT")), rewardData, arm);
    }
  } else {
    _armClickLayer();
  }
  // The move replaced the hop's tween, so hopping is started again from the new cell.
  _tweenChessUp();
}

void CheckinMapView::_armClickLayer() {
  // Several paths lead here in one run; the flag keeps the listener from being added twice. A
  // missing layer is passed over silently.
  if (_clickArmed || !_clickLayer) return;
  _clickArmed = true;
  _clickLayer->addEventListener("click", _onClose);
}

void CheckinMapView::_onCheckinMapCliked(rt::Event&) {
  if (_tween) _tween->kill();
  _tween = nullptr;
  // Leaving the module drops its reference to this view, and removeFromParent gives up the
  // parent's. Without this extra reference the object could be destroyed before the last line
  // touches _mapMC.
  auto keep = std::static_pointer_cast<CheckinMapView>(shared_from_this());
  CEngine::exitModule("CModuleCheckin");
  removeFromParent(true);
  _mapMC = nullptr;
}

void CheckinMapView::dispose() {
  // Set before anything else, because replies and tween callbacks still under way test it before
  // they touch the view.
  _disposed = true;
  if (_tween) _tween->kill();
  _tween = nullptr;
  VFlashLayer::dispose();
}

// Plans up to six reminders, from two delays in milliseconds counted from now. A first delay that
// is 0, NaN or no number plans none, and so does a platform other than iOS or Android; a bad
// second delay drops just the B series.
void CheckinMapView::_localNotification(const rt::Value& delta, const rt::Value& deltaNext) {
  const double first = delta.toNumber();
  if (!delta.isNumber() || first == 0 || std::isnan(first)) return;
  const std::string type = ManufacturerUtils::getManufacturerType();
  if (type != ManufacturerUtils::TYPE_IOS && type != ManufacturerUtils::TYPE_ANDROID) return;
  const double next = deltaNext.toNumber();
  const bool withNext = deltaNext.isNumber() && std::isfinite(next);
  if (!withNext) logMap("ctimev2n " + rt::JSON::stringify(deltaNext) + " is no number; only the first reminders");
  NotificationManager manager;
  const double now = rt::wallTimeMs();
  const std::string body = text("LOCAL_NOTIFICATION_MSG4");
  const std::string title = CApplicationConfig::o()->productName();
  auto notice = [&](double fireDate) {
    auto n = std::make_shared<Notification>();
    n->body = body;
    n->tickerText = body;
    n->title = title;
    n->numberAnnotation = 1;
    n->fireDate = fireDate;
    return n;
  };
  for (int i = 0; i < 3; ++i) {
    const std::string codeA = "NOTIFICATION_CODE_" + std::to_string(i) + "_A_LEAGUEBATTLE";
    const std::string codeB = "NOTIFICATION_CODE_" + std::to_string(i) + "_B_LEAGUEBATTLE";
    // The codes are the same on every check-in, so the old reminders are cancelled before new ones
    // take their place.
    manager.cancel(codeA);
    manager.cancel(codeB);
    if (type == ManufacturerUtils::TYPE_IOS) manager.applicationBadgeNumber(0);
    // The loop index shifts the time by whole DAY_MS steps: the A reminders fall at first, first +
    // DAY_MS and first + 2 * DAY_MS from now.
    manager.notifyUser(codeA, notice(now + first + i * DAY_MS));
    if (withNext) manager.notifyUser(codeB, notice(now + next + i * DAY_MS));
  }
}

void CheckinMapView::SetNextCheckinTime() {
  // Cleared before the check, so an unusable nexttime also ends timers that an earlier map had
  // armed.
  _clearTimeout();
  const rt::Value next = _checkinData.get("nexttime");
  const double delay = next.toNumber();
  // The upper limit is the largest uint32_t, so the cast below cannot overflow. NaN fails the
  // comparison with 0 and is refused too.
  if (!next.isNumber() || !(delay > 0) || delay > 4294967295.0) {
    logMap("nexttime " + rt::JSON::stringify(next) + " is no positive number; no next-check-in timers");
    return;
  }
  _setNextCheckinTime(static_cast<uint32_t>(delay));
}

// Each timer draws its own random delay of up to a minute, so either may fire first: 10000 ms
// gives two separate moments between 10 and 70 seconds. The callbacks capture nothing and keep
// working after the map is gone.
void CheckinMapView::_setNextCheckinTime(uint32_t delay) {
  _clearTimeout();
  auto& pair = timers();
  // The next check-in is the server's time, on the wall clock whatever the loop's clock rate.
  auto& loop = rt::Loop::main();
  pair.first = rt::TimerHandle::timeout([] { CEngine::enterModule("CModuleCheckin"); },
                                        loop.fromWall(delay + rt::random() * 60 * 1000));
  pair.second = rt::TimerHandle::timeout(
      [] {
        if (auto init = featureService<IGameDataRefresh>("CModuleGameInit")) init->reInitGameData();
        else CToolLog::o()->warn("CheckinMapView: no CModuleGameInit; the day's data is not fetched again");
      },
      loop.fromWall(delay + rt::random() * 60 * 1000));
}

// True while at least one of the two timers is still waiting, whichever map armed it.
bool CheckinMapView::nextCheckinTimersArmed() {
  auto& pair = timers();
  return pair.first.pending() || pair.second.pending();
}

// Acts on the shared pair, so it also cancels timers that another map has set.
void CheckinMapView::_clearTimeout() {
  auto& pair = timers();
  pair.first.cancel();
  pair.second.cancel();
}
