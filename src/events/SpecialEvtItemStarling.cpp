/*
 * Fills one list page from its event record and turns its buttons into calls on the event module
 * or entries into other modules. The art, timer and listeners are made once; refreshData then
 * resets the page for a record, shows its configuration, time, hit points and creator, and finally
 * applies the module's pending fight and boss records. Hit points go through setBossHp, which also
 * writes them into the record, so the display and the later fight checks agree. Asynchronous
 * answers hold the card weakly and compare the record they were asked for with the one now shown.
 */
#include "events/SpecialEvtItemStarling.h"

#include <algorithm>

#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "artlib/Button.h"
#include "common/HeadImageLoader.h"
#include "common/MessageBox.h"
#include "data/Card.h"
#include "events/CModuleSpecialEvent.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "kernel/TaskTimer.h"
#include "rewards/GpuCardFaces.h"
#include "services/SpecialEvents.h"
#include "ui/VUXButton.h"
#include "ui/VUXTextureImage.h"

namespace {
// A null or undefined value becomes an empty text, so a missing field leaves its label blank.
std::string str(const rt::Value& v) { return v.isNullish() ? "" : v.toString(); }
bool typeNone(const rt::Value& t) { return rt::Value::looseEquals(t, rt::Value(0)) || str(t) == "0"; }
}  // namespace

SpecialEvtItemStarling::SpecialEvtItemStarling() {
  setItemWidth(WIDTH);
  setItemHeight(HEIGHT);
}

// After a normal dispose this is the timer's second disposal; it covers a card destroyed without
// one.
SpecialEvtItemStarling::~SpecialEvtItemStarling() {
  if (_taskTimer) _taskTimer->dispose();
}

void SpecialEvtItemStarling::initialize() {
  VUXListItem::initialize();
  init();
}

// Null while there is no art, so callers test the result, as they do with part().
std::shared_ptr<gpu::TextField> SpecialEvtItemStarling::text(const std::string& name) const {
  return _ui ? _ui->getTextField(name) : nullptr;
}

std::shared_ptr<gpu::DisplayObject> SpecialEvtItemStarling::part(const std::string& name) const {
  return _ui ? _ui->getChildByName(name) : nullptr;
}

// Marked built before the art is looked up: a missing sprite is logged once and not tried again,
// and refreshData then stops at its _ui test. It needs shared_from_this, so it cannot run from the
// constructor.
void SpecialEvtItemStarling::init() {
  if (_built) return;
  _built = true;
  std::weak_ptr<SpecialEvtItemStarling> me = std::static_pointer_cast<SpecialEvtItemStarling>(shared_from_this());
  _taskTimer = std::make_shared<TaskTimer>();
  // The card owns the timer, so a strong capture here would make a cycle and keep both alive.
  _taskTimer->addEventListener(TaskTimer::TIME_CHANGE, gpu::EventListener([me](gpu::Event&) {
                                 if (auto self = me.lock(); self && !self->_disposed) self->onTimeChange();
                               }));
  auto swf = StarlingSwfManager::o()->getSwf(CModuleSpecialEvent::GPU_LIBRARY);
  _ui = swf ? swf->createSprite("spr_main") : nullptr;
  if (!_ui) {
    CToolLog::o()->error("SpecialEvtItemStarling: no spr_main in specialEvent_starling; the card stays empty");
    return;
  }
  addChild(_ui);
  if (auto p = part("noCardImg")) p->setVisible(false);
  // The art is read through this only while init runs; the listeners themselves keep just the weak
  // pointer and do nothing once the card is disposed.
  auto on = [this, me](const std::string& name, std::function<void(SpecialEvtItemStarling&)> f) {
    if (auto b = _ui->getButton(name))
      b->addEventListener(gpu::Event::TRIGGERED, gpu::EventListener([me, f](gpu::Event&) {
                            if (auto self = me.lock(); self && !self->_disposed) f(*self);
                          }));
  };
  // Art names count from 1 and slots from 0: ownerInfoBtn1 shows the owner of slot 0.
  for (int i = 0; i < SLOTS; ++i)
    on("ownerInfoBtn" + std::to_string(i + 1), [i](SpecialEvtItemStarling& s) { s.showOwnerInfo(i); });
  on("cardgroup", [](SpecialEvtItemStarling& s) { s.enterCardGroup(); });
  on("dramaBtn", [](SpecialEvtItemStarling& s) { s.onDramaClick(); });
  on("joinBtn", [](SpecialEvtItemStarling& s) { s.onFightClick(); });
}

void SpecialEvtItemStarling::refreshData() {
  init();
  if (!_ui) return;
  // 1. The reset.
  for (int i = 1; i <= SLOTS; ++i) {
    // The owner's text field carries a suffix the others lack: for slot 1 the names are
    // ownerInfoBtn1, cardOwner1Txt and slot1.
    for (std::string name : {"ownerInfoBtn", "cardOwner", "slot"}) {
      auto p = part(name == "cardOwner" ? "cardOwner" + std::to_string(i) + "Txt" : name + std::to_string(i));
      if (p) p->setVisible(false);
    }
  }
  if (auto p = part("noCardImg")) p->setVisible(false);
  if (auto t = text("bosskillerTxt")) t->setText("");
  // Stopped before the early returns below, so the countdown of the previous record cannot go on
  // over a page without a valid record or configuration.
  _taskTimer->stop();
  const rt::Value& record = data();
  if (!record.isObject()) return;
  // 2. The configuration.
  rt::Value cfg = SpecialEvtHelper::getCFGById(record.get("event_id"));
  if (!cfg.isObject()) return;
  if (auto t = text("evtNameLvtxt")) t->setText(str(cfg.get("name")) + " LV" + str(record.get("boss_level")));
  if (auto p = part("img_type")) p->setVisible(!typeNone(cfg.get("type")));
  _dramaId = cfg.get("dramaid").toInt();
  _taskTimer->setData(CToolDate::dateFromJsonString(record.get("serverTime")),
                      CToolDate::dateFromJsonString(record.get("event_expired")));
  bool alive = record.get("boss_left_hp").toNumber() > 0;
  if (alive) {
    // Shows the time at once instead of waiting for the first tick. It needs the dates set just
    // above.
    onTimeChange();
    _taskTimer->start();
  }
  if (auto p = part("img_killer")) p->setVisible(!alive);
  getCreatorInfo();
  // Has to follow the timer's start: with 0 hit points it stops the timer and puts the page in its
  // ended state.
  setBossHp(record.get("boss_left_hp"));
  if (auto t = text("bufTxt")) t->setText(str(record.get("buffTxt")));
  // Hides the faces, so it must come before updateFightInfo, which shows those that have a card.
  addSmallCards();
  auto module = CModuleSpecialEvent::registered();
  if (!module) return;
  rt::Value myindex = record.get("myindex");
  // Only the page whose myindex matches takes the pending record, and clears it so that a later
  // refresh does not apply it again.
  if (module->crtFigthInfo.isObject() && rt::Value::looseEquals(module->crtFigthInfo.get("myindex"), myindex)) {
    updateFightInfo(module->crtFigthInfo);
    module->crtFigthInfo = nullptr;
  }
  // Applied after the record's own hit points, so the pending value is the one that stays on the
  // page and in the record.
  if (module->crtBossHpAndKiller.isObject() &&
      rt::Value::looseEquals(module->crtBossHpAndKiller.get("myindex"), myindex)) {
    updateBossHpAndKiller(module->crtBossHpAndKiller);
    module->crtBossHpAndKiller = nullptr;
  }
}

// Faces are made once per slot and reused for later records; a slot whose art or face was missing
// is tried again at the next refresh.
void SpecialEvtItemStarling::addSmallCards() {
  for (int i = 0; i < SLOTS; ++i) {
    if (!_cardsArr[i]) {
      auto slot = std::dynamic_pointer_cast<gpu::Sprite>(part("slot" + std::to_string(i + 1)));
      auto face = GpuCardFaces::newFace(GpuCardFaces::Kind::Small);
      if (!slot || !face) continue;
      ++_facesMade;
      _cardsArr[i] = face;
      double natural = face->view()->width();
      // Scales the face to a width of 128: one 160 wide gets 128 / 160 = 0.8. A width of 0 keeps
      // scale 1 and avoids the division.
      double scale = natural > 0 ? 128 / natural : 1;
      face->view()->setScaleX(scale);
      face->view()->setScaleY(scale);
      face->view()->setX(2);
      face->view()->setY(2);
      slot->addChild(face->view());
      std::weak_ptr<SpecialEvtItemStarling> me = std::static_pointer_cast<SpecialEvtItemStarling>(shared_from_this());
      if (face->clickLayer())
        face->clickLayer()->addEventListener(gpu::Event::TRIGGERED, gpu::EventListener([me, i](gpu::Event&) {
                                               if (auto self = me.lock(); self && !self->_disposed) self->onCardClick(i);
                                             }));
    }
    if (_cardsArr[i]) _cardsArr[i]->view()->setVisible(false);
  }
}

// The whole record is kept, even without art, because isFirstFight and the card and owner clicks
// read it later. With no cards the noCardImg part replaces the slots; with two cards all four
// slots are shown, and this call fills the first two.
void SpecialEvtItemStarling::updateFightInfo(const rt::Value& fightInfo) {
  _crtFightInfo = fightInfo;
  if (!_ui) return;
  rt::Value cards = fightInfo.isObject() ? fightInfo.get("cardsInfo") : rt::Value();
  size_t n = cards.isArray() ? cards.size() : 0;
  if (auto p = part("noCardImg")) p->setVisible(n == 0);
  for (int i = 1; i <= SLOTS; ++i)
    if (auto p = part("slot" + std::to_string(i))) p->setVisible(n > 0);
  if (n > SLOTS)
    CToolLog::o()->warn("SpecialEvtItemStarling: " + std::to_string(n) + " fight cards; the first four are shown");
  for (size_t i = 0; i < std::min<size_t>(n, SLOTS); ++i) formatFightCard(static_cast<int>(i), cards[i]);
}

// An entry with card id HERO_CARD is built from its own data, any other from its card id alone.
// The faces and the card display both use this, so they agree on the card.
std::shared_ptr<Card> SpecialEvtItemStarling::cardOf(const rt::Value& entry) const {
  auto card = std::make_shared<Card>();
  if (entry.get("cardid").toInt() == HERO_CARD)
    card->initWithData(entry);
  else
    card->initWithCardid(entry.get("cardid").toInt());
  return card;
}

// Fills slot i, counted from 0. The owner button is hidden on the player's own card, while the
// nickname is shown for any owner, even when the slot has no face.
void SpecialEvtItemStarling::formatFightCard(int i, const rt::Value& entry) {
  if (!entry.isObject()) return;
  if (_cardsArr[i]) {
    _cardsArr[i]->refreshWithData(cardOf(entry));
    _cardsArr[i]->view()->setVisible(true);
  }
  rt::Value me = CEngine::getData("CDataUserInfo");
  bool mine = me.isObject() && rt::Value::looseEquals(me.get("uid"), entry.get("uid"));
  if (auto b = part("ownerInfoBtn" + std::to_string(i + 1))) b->setVisible(!mine);
  if (auto t = text("cardOwner" + std::to_string(i + 1) + "Txt")) {
    t->setText(str(entry.get("nickname")));
    t->setVisible(true);
  }
}

// The hit points pass through setBossHp, so a boss record reporting 0 also ends the page. A record
// without a killer empties the name.
void SpecialEvtItemStarling::updateBossHpAndKiller(const rt::Value& boss) {
  _boss = boss;
  if (!boss.isObject()) return;
  setBossHp(boss.get("left_hp"));
  if (auto t = text("bosskillerTxt")) t->setText(str(boss.get("killer")));
}

void SpecialEvtItemStarling::setBossHp(const rt::Value& hp) {
  const rt::Value& record = data();
  if (!record.isObject() || !_ui) return;
  // Written back because onFightClick judges from the record whether the boss is dead.
  record.set("boss_left_hp", hp);
  auto total = text("bosshpTxt");
  auto left = text("bosshpTxt0");
  if (total) total->setAutoSize("horizontal");
  if (left) left->setAutoSize("horizontal");
  double bossHp = record.get("boss_hp").toNumber();
  int value = hp.toInt();
  if (left) {
    // With a total of 5000, 7 left turns the number red and 5200 left turns it 0x0099FF. A boss
    // with a total of 10 or less gets no red.
    if (value > 0 && value < 10 && bossHp > 10) left->setColor(0xFF0000);
    if (bossHp < hp.toNumber()) left->setColor(0x0099FF);
    left->setText(str(hp) + " ");
  }
  if (total) {
    total->setText("/ " + str(record.get("boss_hp")) + " ");
    // Placed by the width of the number before it, so that text must be set first: at x 100 and 60
    // wide, the total starts at 100 + 60 - 4 = 156.
    if (left) total->setX(left->x() + left->width() - 4);
  }
  if (hp.toNumber() == 0) {
    // Without the stop, the next tick would run onTimeChange and bring the countdown back over the
    // ended state.
    _taskTimer->stop();
    setEvtCmp();
  }
}

// The ended state, reached by a dead boss as well as by a finished countdown. It hides the same
// time parts that onTimeChange shows, so the two must be changed together.
void SpecialEvtItemStarling::setEvtCmp() {
  if (auto t = text("evtExpiredTipTxt")) t->setText("");
  if (auto p = part("overImg")) p->setVisible(true);
  for (const char* name : {"hourTxt", "minutTxt", "secondTxt", "s1", "s2"})
    if (auto p = part(name)) p->setVisible(false);
}

// Anything but three parts (hours, minutes, seconds) leaves the page as it is. Three times "00" is
// the end.
void SpecialEvtItemStarling::onTimeChange() {
  auto left = _taskTimer->getLeftTimeStr();
  if (left.size() != 3) return;
  if (left[0] == "00" && left[1] == "00" && left[2] == "00") {
    setEvtCmp();
    return;
  }
  if (auto p = part("overImg")) p->setVisible(false);
  if (auto t = text("evtExpiredTipTxt")) t->setText("后结束");
  for (const char* name : {"hourTxt", "minutTxt", "secondTxt", "s1", "s2"})
    if (auto p = part(name)) p->setVisible(true);
  if (auto t = text("hourTxt")) t->setText(left[0]);
  if (auto t = text("minutTxt")) t->setText(left[1]);
  if (auto t = text("secondTxt")) t->setText(left[2]);
}

std::string SpecialEvtItemStarling::timeText() const {
  auto t = [this](const char* n) {
    auto f = text(n);
    return f ? f->text() : std::string("?");
  };
  return t("hourTxt") + ":" + t("minutTxt") + ":" + t("secondTxt");
}

// Compares the two dates of the record, not the running countdown. Equal dates still count as
// valid; a date that does not parse to a number makes the event invalid.
bool SpecialEvtItemStarling::checkEvtValid() const {
  rt::Value now = CToolDate::dateFromJsonString(data().get("serverTime"));
  rt::Value end = CToolDate::dateFromJsonString(data().get("event_expired"));
  return now.isNumber() && end.isNumber() && now.asNumber() <= end.asNumber();
}

// No fight record, no users list and an empty one all count as a first fight.
bool SpecialEvtItemStarling::isFirstFight() const {
  if (!_crtFightInfo.isObject()) return true;
  rt::Value users = _crtFightInfo.get("users");
  return !users.isArray() || users.size() == 0;
}

// Takes the name from the page's text field, which updateBossHpAndKiller fills and refreshData
// empties.
void SpecialEvtItemStarling::killerMessage() const {
  auto t = text("bosskillerTxt");
  MessageBox::popWithData(rt::Value("悲剧，玩家【" + (t ? t->text() : std::string()) + "】捷足先登了！同志下次赶早吧。"));
}

// The checks run in a fixed order: cool-down, then expiry, then a dead boss. A dead boss gives the
// killer message whether or not the event has expired, so the expiry message appears only while
// hit points remain.
void SpecialEvtItemStarling::onFightClick() {
  const rt::Value record = data();
  if (!record.isObject()) return;
  auto module = CModuleSpecialEvent::registered();
  if (!module) return;
  if (module->isCDing()) {
    MessageBox::popWithData(rt::Value("冷却时间未到，请重置或耐心等待^^"));
    return;
  }
  bool dead = record.get("boss_left_hp").toNumber() == 0;
  if (!checkEvtValid()) {
    if (dead)
      killerMessage();
    else
      MessageBox::popWithData(rt::Value("事件已经过期。"));
    return;
  }
  if (dead) {
    killerMessage();
    return;
  }
  rt::Value me = CEngine::getData("CDataUserInfo");
  bool mine = me.isObject() && rt::Value::looseEquals(me.get("uid"), record.get("uid"));
  if (isFirstFight()) {
    module->fight(record.get("event_order_id"));
    return;
  }
  rt::Value orderId = record.get("event_order_id"), creator = record.get("uid");
  // Receives the outcome of the card selection. A truthy noSelect ends it without a fight; a
  // result that is not an object still asks for the help fight, with an empty card id. The module
  // is looked up again because it may be gone by then.
  rt::Value af = rt::Value::function([orderId, creator](const rt::ValueList& args) {
    rt::Value result = args.empty() ? rt::Value() : args[0];
    if (result.isObject() && result.get("noSelect").truthy()) return rt::Value();
    if (auto m = CModuleSpecialEvent::registered())
      m->helpFight(orderId, result.isObject() ? result.get("cardorderid") : rt::Value(), creator);
    return rt::Value();
  });
  rt::Value params = rt::Value::object({{"af", af}, {"adv", record.get("buffTxt")}});
  if (!mine) {
    // Set only for another player's event: it plays the HELP_DRAMA drama and calls the function it
    // was handed once the drama's callback comes. On the player's own event the selection gets no
    // such step.
    params.set("bf", rt::Value::function([](const rt::ValueList& args) {
                 rt::Value next = args.empty() ? rt::Value() : args[0];
                 CEngine::enterModule("CModuleDRAMA",
                                      rt::Value::object({{"dramaID", HELP_DRAMA},
                                                         {"callback", rt::Value::function([next](const rt::ValueList&) {
                                                            if (next.isFunction()) next.call();
                                                            return rt::Value();
                                                          })}}));
                 return rt::Value();
               }));
  }
  CEngine::enterModule("CModuleEventCardSelect", params);
}

// The main view is hidden for the length of the drama; the callback is what shows it again, on the
// module registered at that moment.
void SpecialEvtItemStarling::onDramaClick() {
  auto module = CModuleSpecialEvent::registered();
  if (module) module->hideMainView();
  CEngine::enterModule("CModuleDRAMA", rt::Value::object({{"dramaID", _dramaId}, {"callback", rt::Value::function([](const rt::ValueList&) {
                                                                                   if (auto m = CModuleSpecialEvent::registered())
                                                                                     m->showMainView();
                                                                                   return rt::Value();
                                                                                 })}}));
}

void SpecialEvtItemStarling::onCardClick(int slot) {
  rt::Value cards = _crtFightInfo.isObject() ? _crtFightInfo.get("cardsInfo") : rt::Value();
  // The record can hold fewer cards than there are slots, so a click beyond them does nothing.
  if (slot < 0 || slot >= SLOTS || !cards.isArray() || static_cast<size_t>(slot) >= cards.size()) return;
  rt::Value entry = cards[slot];
  if (!entry.isObject()) return;
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", rt::Value(cardOf(entry))}}));
}

void SpecialEvtItemStarling::showOwnerInfo(int slot) {
  rt::Value cards = _crtFightInfo.isObject() ? _crtFightInfo.get("cardsInfo") : rt::Value();
  if (slot < 0 || !cards.isArray() || static_cast<size_t>(slot) >= cards.size() || !cards[slot].isObject()) return;
  CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", cards[slot].get("uid")}}));
}

void SpecialEvtItemStarling::enterCardGroup() { CEngine::enterModule("CModuleCardGroup"); }

// ---- the creator

void SpecialEvtItemStarling::getCreatorInfo() {
  // Copied, not referenced: the request's callback carries it and setCreatorInfo compares it with
  // the record shown when the answer arrives. A creator in the module's cache needs no request.
  const rt::Value record = data();
  rt::Value uid = record.get("uid");
  auto module = CModuleSpecialEvent::registered();
  rt::Value cached = module ? module->getUserInfo(uid) : rt::Value();
  if (cached.isObject()) {
    setCreatorInfo(cached, record);
    return;
  }
  std::weak_ptr<SpecialEvtItemStarling> me = std::static_pointer_cast<SpecialEvtItemStarling>(shared_from_this());
  CRemoteCall::o()->request(CREATOR_ROUTE, rt::Value::object({{"uid", uid}}), CRemoteCall::Action([me, uid, record](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || self->_disposed || !reply.isObject() || reply.get("errcode").toInt() != 0) return;
                              rt::Value info = reply.get("accountInfo");
                              // The accounts are keyed by the uid as text, so a numeric uid 1024
                              // is looked up as "1024".
                              rt::Value account = info.isObject() ? info.get(str(uid)) : rt::Value();
                              if (account.isObject()) self->setCreatorInfo(account, record);
                            }));
}

void SpecialEvtItemStarling::setCreatorInfo(const rt::Value& account, const rt::Value& forRecord) {
  // A late answer for a record the card no longer shows changes nothing.
  if (!rt::Value::strictEquals(forRecord, data()) || !_ui) return;
  auto pos = std::dynamic_pointer_cast<gpu::Sprite>(part("creaorPos"));
  if (!pos) return;
  // The layer holds the previous creator's picture and button, so replacing it whole removes both.
  if (_creatorLayer) _creatorLayer->removeFromParent(true);
  _creatorLayer = std::make_shared<gpu::Sprite>();
  pos->addChild(_creatorLayer);
  std::weak_ptr<SpecialEvtItemStarling> me = std::static_pointer_cast<SpecialEvtItemStarling>(shared_from_this());
  std::weak_ptr<gpu::Sprite> layer = _creatorLayer;
  rt::Value uid = account.get("uid");
  // The callback needs the loader that is being constructed with it, so it reads the loader from
  // this holder, filled just afterwards. The pointer is weak, or the loader would own itself.
  auto holder = std::make_shared<std::weak_ptr<HeadImageLoader>>();
  auto loader = std::make_shared<HeadImageLoader>(97, 97, -1, [me, layer, holder, forRecord] {
    auto self = me.lock();
    auto l = layer.lock();
    auto head = holder->lock();
    if (!self || !l || !head || self->_disposed || !rt::Value::strictEquals(forRecord, self->data())) return;
    // Index 0 puts the picture under the button added below, which may already be there when the
    // picture arrives.
    if (auto image = CToolStarlingImage::drawFlashToImage(*head)) l->addChildAt(image, 0);
  });
  *holder = loader;
  // The member keeps the loader alive until its picture is in; the next creator's loader replaces
  // it.
  _creatorHead = loader;
  // Called only after the holder is filled, since a callback fired from within this call would
  // otherwise find no loader and drop the picture.
  loader->setImageSource(str(account.get("headpic")));
  auto button = std::make_shared<VUXButton>();
  // A fully transparent quad gives the button a click area as large as the head picture without
  // covering it.
  auto quad = std::make_shared<gpu::Quad>(97, 97, 0xFFFFFF);
  quad->setAlpha(0);
  button->setDefaultIcon(quad);
  button->addEventListener(gpu::Event::TRIGGERED, gpu::EventListener([uid](gpu::Event&) {
                             CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", uid}}));
                           }));
  _creatorLayer->addChild(button);
  if (auto t = text("creatorNameTxt")) t->setText(str(account.get("nickname")));
}

// The flag goes up first, so a listener or answer arriving during the teardown already finds the
// card disposed.
void SpecialEvtItemStarling::dispose() {
  _disposed = true;
  if (_taskTimer) _taskTimer->dispose();
  VUXListItem::dispose();
}
