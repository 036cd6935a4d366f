/*
 * Gives panels and player rows a fixed start-up, art lookup first and listeners second, with
 * virtual hooks for subclasses. A row draws itself from the record in its data() and is reused for
 * other players, so handlers fetch the record when pressed. Red-packet requests raise an overlay,
 * drop it when the reply comes, write the outcome into the record, and redraw the row if it still
 * shows that record. Because the state lives in the records, it survives scrolling and reloads.
 * The list panel sorts the module's cached list and feeds it to its grid.
 */
#include "social/FriendViews.h"

#include <algorithm>
#include <vector>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "social/CModuleFriend.h"
#include "social/FriendItemBaseData.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/LadderBadgeSprite.h"
#include "ui/common/MessageBox.h"
#include "ui/common/RewardBoxMsg.h"
#include "ui/rewards/RewardBox.h"

namespace {
constexpr const char* kRowOverlay = "CModuleNetworkLoading";

// Goes to frame value + 1, kept within the clip's frames.
void frameOf(const std::shared_ptr<fl::MovieClip>& clip, const rt::Value& value) {
  if (!clip) return;
  // Values count from 0 and frames from 1: on a clip of 2 frames, 0 goes to frame 1, 1 to frame 2,
  // 5 also to frame 2 and -3 to frame 1. The inner max keeps the upper bound at 1 or more, because
  // std::clamp is undefined when its bounds are reversed.
  int frame = std::clamp(value.toInt() + 1, 1, std::max(1, clip->totalFrames()));
  clip->gotoAndStop(frame);
}

void setRowText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) field->setText(text);
}

std::shared_ptr<fl::DisplayObject> symbol(const char* name) {
  // A failed lookup is logged and comes back as null, which FriendListItem::initUI skips, so one
  // absent control does not stop the others.
  auto cls = CClass::getClassDirect(name, "friend.swf");
  auto made = cls ? cls->createAs<fl::DisplayObject>() : nullptr;
  if (!made) CToolLog::o()->error(std::string("FriendListItem: no symbol ") + name + " in friend.swf");
  return made;
}
}  // namespace

// ---- FriendBaseView

FriendBaseView::FriendBaseView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  // Starting hidden lets the first show() pass its visible() test and so reach afterShow.
  setVisible(false);
}

// Looked up at each call and not stored, so a panel does not hold on to the module. The result can
// be null, and callers test it.
std::shared_ptr<CModuleFriend> FriendBaseView::friendController() const { return CModuleFriend::registered(); }

void FriendBaseView::onInitialize() {
  VFlashLayer::onInitialize();
  // initUI fills the fields that initListeners attaches to; in the other order the buttons would
  // still be null and get no listeners.
  initUI();
  initListeners();
}

void FriendBaseView::show() {
  // A repeated call on a visible panel ends here, so whatever a subclass fetches in afterShow is
  // not fetched twice.
  if (visible()) return;
  setVisible(true);
  afterShow();
}

void FriendBaseView::hide() {
  // Only the visibility changes: rows, art and listeners stay for the next show().
  if (visible()) setVisible(false);
}

void FriendBaseView::initUI() {
  _closeBtn = _ui ? _ui->getChild<fl::DisplayObject>("closeBtn") : nullptr;
  onInitUI();
}

void FriendBaseView::initListeners() {
  if (_closeBtn) {
    // shared_from_this needs an owning shared_ptr, which does not exist yet inside a constructor;
    // that is why listeners are attached from onInitialize.
    std::weak_ptr<FriendBaseView> me = std::static_pointer_cast<FriendBaseView>(shared_from_this());
    _closeBtn->addEventListener("click", rt::EventListener::bindWeak(me, &FriendBaseView::onCloseBtnClick), false, 0,
                                true);
  } else {
    CToolLog::o()->debug(classInfo().name() + ":closeBtn未定义");
  }
  onInitListeners();
}

void FriendBaseView::onCloseBtnClick(rt::Event&) {
  // Listeners on the view hear of the closing before onClose runs. Nothing here hides the panel;
  // that is up to a listener or an onClose override.
  rt::Event closed(PANEL_CLOSE);
  dispatchEvent(closed);
  onClose();
}

// ---- FriendItemBaseView

std::shared_ptr<FriendItemBaseData> FriendItemBaseView::record() const { return FriendItemBaseData::of(data()); }

void FriendItemBaseView::onInitialize() {
  CListItemRender::onInitialize();
  // Both calls are virtual, so a subclass such as FriendListItem runs its own version, which calls
  // this class's version first and then adds its controls.
  initUI();
  initListeners();
}

void FriendItemBaseView::initUI() {
  auto cls = CClass::getClassDirect(SYMBOL, "friendItemBase.swf");
  _ui = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // Without the symbol _ui and the fields below stay null; refreshData then returns at once and
  // initListeners attaches nothing.
  if (!_ui) {
    CToolLog::o()->error("FriendItemBaseView: no symbol vux.game.view.friend.FriendItemBase in friendItemBase.swf");
    return;
  }
  addChild(_ui);
  _nameTxt = _ui->getChild<fl::TextField>("nameTxt");
  _levelText = _ui->getChild<fl::TextField>("levelTxt");
  _sexMC = _ui->getChild<fl::MovieClip>("sexMC");
  _onlineMC = _ui->getChild<fl::MovieClip>("onlineMC");
  _winrateTxt = _ui->getChild<fl::TextField>("winRateTxt");
  _headMC = _ui->getChild<fl::MovieClip>("headMC");
  _flagMc = _ui->getChild<fl::MovieClip>("flagContainer");
  // One loader is made per row and given a new picture at each refresh. It exists even without
  // headMC, though it is then not on display.
  _headImg = std::make_shared<HeadImageLoader>(107, 107, -1);
  if (_headMC) _headMC->addChild(_headImg);
  for (const char* name : {"levelTxt", "nameTxt", "forceTxt", "winRateTxt"})
    if (auto field = _ui->getChild<fl::TextField>(name)) CFontUtils::setEmbeddedFonts(field);
}

void FriendItemBaseView::initListeners() {
  if (!_headMC) return;
  std::weak_ptr<FriendItemBaseView> me = std::static_pointer_cast<FriendItemBaseView>(shared_from_this());
  _headMC->addEventListener("click", rt::EventListener::bindWeak(me, &FriendItemBaseView::onHeadClick), false, 0, true);
}

void FriendItemBaseView::onHeadClick(rt::Event&) {
  // Taken at the press, so a reused row opens the card of the player it shows now.
  auto r = record();
  if (!r) return;
  CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", r->get("uid")}}));
}

void FriendItemBaseView::refreshData() {
  auto r = record();
  // With no record the row keeps its previous look. With one, each text is written even when its
  // value is missing, as "", because a reused row still carries the previous player's text.
  if (!_ui || !r) return;
  // The record's numbers pick the frame: a gender of 1 puts both sexMC and sexBG on frame 2.
  frameOf(_onlineMC, r->get("status"));
  frameOf(_sexMC, r->get("gender"));
  frameOf(_ui->getChild<fl::MovieClip>("sexBG"), r->get("gender"));
  rt::Value name = r->get("nickname");
  setRowText(_nameTxt, name.isNullish() ? "" : name.toString());
  setRowText(_levelText, r->get("level").isNullish() ? "" : r->get("level").toString());
  setRowText(_ui->getChild<fl::TextField>("forceTxt"), r->titleName());
  setRowText(_winrateTxt, std::to_string(r->battleWinRate()) + "%");
  if (_headImg) {
    _headImg->setVip(r->get("viplevel"));
    rt::Value pic = r->get("headpic");
    _headImg->setImageSource(pic.isNullish() ? "" : pic.toString());
  }
  if (_flagMc) {
    // The old badge has to go first, or badges would pile up in the container each time the row is
    // refreshed.
    _flagMc->removeChildren();
    _flagMc->addChild(std::make_shared<LadderBadgeSprite>(r->get("ladderBadge").toInt()));
  }
}

void FriendItemBaseView::onDispose() {
  if (_nameTxt) _nameTxt->setText("");
  CToolLog::o()->debug(classInfo().name() + " dispose");
  CListItemRender::onDispose();
}

// ---- FriendListItem

void FriendListItem::initUI() {
  FriendItemBaseView::initUI();
  // The controls below become children of _ui, so without the row's art none are made.
  if (!_ui) return;
  struct Control {
    std::shared_ptr<fl::DisplayObject>* field;
    const char* symbol;
    double x, y;
    bool touches;
  };
  // The two send looks share one place, and the three collect looks share another x position;
  // setSendControls and setGetControls choose between them through visibility. The field pointers
  // let one loop fill five members.
  const Control controls[] = {
      {&sendBtn, "vux.game.view.friend.SendHongBaoBtn", 503.05, 29.95, true},
      {&sendBtn2, "vux.game.view.friend.SendHongBaoBtn2", 503.05, 29.95, true},
      {&getBtn, "vux.game.view.friend.GetHongBaoBtn", 635.85, 29.95, true},
      {&getBtn2, "vux.game.view.friend.GetHongBaoBtn2", 635.85, 29.95, false},
      {&hongBaoGetted, "vux.game.view.friend.HongBaoGetted", 635.85, 39.95, false},
  };
  for (const auto& c : controls) {
    *c.field = symbol(c.symbol);
    auto& control = *c.field;
    if (!control) continue;
    control->setX(c.x);
    control->setY(c.y);
    // Hidden until refreshData knows the record, so a fresh row does not show overlapping looks.
    control->setVisible(false);
    if (auto touchable = std::dynamic_pointer_cast<fl::InteractiveObject>(control)) {
      // Disabling a container does not disable its children, so mouseChildren has to be switched
      // as well for the two controls that take no touches.
      touchable->setMouseEnabled(c.touches);
      if (auto container = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(control))
        container->setMouseChildren(c.touches);
    }
    _ui->addChild(control);
  }
}

void FriendListItem::initListeners() {
  FriendItemBaseView::initListeners();
  std::weak_ptr<FriendListItem> me = std::static_pointer_cast<FriendListItem>(shared_from_this());
  for (auto* control : {&sendBtn, &sendBtn2})
    if (*control) (*control)->addEventListener("click", rt::EventListener::bindWeak(me, &FriendListItem::onSend), false, 0, true);
  // getBtn2 is bound as well, but onCollect turns away any target other than getBtn.
  for (auto* control : {&getBtn, &getBtn2})
    if (*control)
      (*control)->addEventListener("click", rt::EventListener::bindWeak(me, &FriendListItem::onCollect), false, 0, true);
}

void FriendListItem::setSendControls(bool spent) {
  if (sendBtn) sendBtn->setVisible(!spent);
  if (sendBtn2) sendBtn2->setVisible(spent);
}

void FriendListItem::setGetControls() {
  auto r = record();
  if (!r) return;
  // The two flags give three cases, each with one control: sent with an id still waiting shows
  // getBtn, not sent shows getBtn2, and sent with a null id shows hongBaoGetted. Collecting
  // therefore moves a row from the first case to the third just by clearing the id.
  bool sent = r->get("giveYouHongBao").truthy();
  bool waiting = !r->get("myHongBaoId").isNullish();
  if (getBtn) getBtn->setVisible(sent && waiting);
  if (getBtn2) getBtn2->setVisible(!sent);
  if (hongBaoGetted) hongBaoGetted->setVisible(sent && !waiting);
}

void FriendListItem::refreshData() {
  // The base draws the player first; the controls then follow the record's flags, which onSend and
  // onCollect update, so a row scrolled away and back shows the right state.
  FriendItemBaseView::refreshData();
  auto r = record();
  if (!r) return;
  setGetControls();
  setSendControls(r->get("giveFriendHongBao").truthy());
}

void FriendListItem::onSend(rt::Event&) {
  auto r = record();
  if (!r) return;
  // Raised before the request goes out; the callback lowers it as its first step, so none of its
  // early returns can leave it up.
  CEngine::enterModule(kRowOverlay);
  // Row and record are both held weakly: either may be gone when the reply comes, and the pending
  // request keeps neither alive.
  std::weak_ptr<FriendListItem> me = std::static_pointer_cast<FriendListItem>(shared_from_this());
  std::weak_ptr<FriendItemBaseData> sent = r;
  CRemoteCall::o()->request(
      SEND_ROUTE, rt::Value::object({{"reciver_uid", r->get("uid")}}), CRemoteCall::Action([me, sent](const rt::Value& reply) {
        CEngine::exitModule(kRowOverlay);
        // A refusal with err_msg is handled ahead of the general failure test, so the player sees
        // the server's own text. A truthy err_msg that is no string is only logged.
        rt::Value err = reply.isObject() ? reply.get("err_msg") : rt::Value();
        if (err.truthy()) {
          CToolLog::o()->warn("FriendListItem: the red packet was refused: " + rt::JSON::stringify(reply));
          if (err.isString()) MessageBox::popWithData(err);
          return;
        }
        // A time-out, a lost connection or the server's {errcode, errmsg}: nothing was sent. A sent packet
        // is answered with status 200 (and a flag for the energy it earned): a reply without them, or with a
        // flag that is no flag, is no success either.
        rt::Value earned = reply.isObject() ? reply.get("getEnergy") : rt::Value();
        if (!reply.isObject() || reply.get("errcode").truthy() || !rt::Value::looseEquals(reply.get("status"), 200) ||
            !(earned.isUndefined() || earned.isBool() || earned.isNumber())) {
          CToolLog::o()->warn(std::string("FriendListItem: ") + SEND_ROUTE + " failed: " + rt::JSON::stringify(reply));
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
          return;
        }
        // A reply of just {status: 200} gets here with energy false, and with getEnergy 1 it is
        // true; a getEnergy of "yes" has already been turned away above.
        bool energy = reply.isObject() && reply.get("getEnergy").truthy();
        // The energy message is handed to the first box as its callback instead of being opened
        // here beside it.
        RewardBoxMsg::popWithData(rt::Value("赠送成功"), [energy] {
          if (energy) RewardBoxMsg::popWithData(rt::Value("获得1点体力!"));
        });
        auto record = sent.lock();
        // Written even when the row is gone, so the next row that draws this record shows the
        // spent look.
        if (record) record->set("giveFriendHongBao", true);
        // A recycled row shows another record now: it keeps that one's look.
        if (auto self = me.lock(); self && record && self->record() == record) self->setSendControls(true);
      }));
}

rt::Value FriendListItem::awardItems(const rt::Value& awards) {
  rt::Value items = rt::Value::array();
  if (!awards.isObject()) return items;
  // Pairs the reply's key with the item's name, which differ for ldticket. An amount that is
  // missing, 0 or not a number fails n > 0 and adds no item.
  for (auto [key, name] : {std::pair{"coin", "coin"}, {"diamond", "diamond"}, {"ldticket", "ticket"}}) {
    double n = awards.get(key).toNumber();
    if (n > 0) items.push(rt::Value::object({{"name", name}, {"value", n}}));
  }
  // Cards are listed one by one, not with a count: coin 50, diamond 0 and card {"12": 2} give
  // three items, coin 50 and then cardid 12 twice. A count of 0 or less adds none.
  rt::Value cards = awards.get("card");
  if (cards.isObject()) {
    for (const auto& [id, count] : cards.entries()) {
      // Bounded: a packet holds a handful of cards.
      int n = std::min(count.toInt(), 100);
      for (int i = 0; i < n; ++i) items.push(rt::Value::object({{"name", "cardid"}, {"value", rt::Value(id).toInt()}}));
    }
  }
  return items;
}

void FriendListItem::onCollect(rt::Event& e) {
  // currentTarget is the control the listener sits on, so a touch on a nested part of getBtn still
  // passes this test.
  if (e.currentTarget() != getBtn.get()) return;
  auto r = record();
  // The id is cleared after a successful collection, so a further press on a collected packet
  // stops here and sends nothing.
  if (!r || r->get("myHongBaoId").isNullish()) return;
  CEngine::enterModule(kRowOverlay);
  std::weak_ptr<FriendListItem> me = std::static_pointer_cast<FriendListItem>(shared_from_this());
  std::weak_ptr<FriendItemBaseData> taken = r;
  CRemoteCall::o()->request(
      COLLECT_ROUTE, rt::Value::object({{"orderLists", rt::Value::array({r->get("myHongBaoId")})}}),
      CRemoteCall::Action([me, taken](const rt::Value& reply) {
        CEngine::exitModule(kRowOverlay);
        // On failure the record keeps its id, so getBtn stays and the player can try again; the
        // reason goes to the log only.
        if (!reply.isObject() || !rt::Value::looseEquals(reply.get("status"), 200)) {
          CToolLog::o()->warn("FriendListItem: the red packet was not collected: " + rt::JSON::stringify(reply));
          return;
        }
        rt::Value items = awardItems(reply.get("awards"));
        auto record = taken.lock();
        if (record) {
          // With the flag set and the id null, setGetControls picks hongBaoGetted, and hongbaoSort
          // will place the row behind uncollected packets at the next load.
          record->set("giveYouHongBao", true);
          record->set("myHongBaoId", nullptr);
        }
        if (auto self = me.lock(); self && record && self->record() == record) self->setGetControls();
        // Outside the row and record checks, since the rewards have been granted whether or not
        // the row still exists.
        RewardBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("COMMON_AWARD")), items);
      }));
}

// ---- FriendListView

void FriendListView::onInitUI() {
  if (!_ui) return;
  _addFriendBtn = _ui->getChild<fl::DisplayObject>("addFriendBtn");
  _friendRequestBtn = _ui->getChild<fl::DisplayObject>("requestFriendBtn");
  _newRequestFlag = _ui->getChild<fl::DisplayObject>("newRequestMC");
  _friendContainer = _ui->getChild<fl::MovieClip>("listContainer");
  _friendNum = _ui->getChild<fl::TextField>("friendNum");
  _noFriendTxt = _ui->getChild<fl::DisplayObject>("noFriendTxt");
  if (_friendNum) CFontUtils::setEmbeddedFonts(_friendNum);
  // The container is measured while the grid is not yet in it; 916 by 400 stands in when there is
  // none.
  int w = _friendContainer ? static_cast<int>(_friendContainer->width()) : 916;
  int h = _friendContainer ? static_cast<int>(_friendContainer->height()) : 400;
  _friendList = std::make_shared<CReuseScrollGrid>(w, h, 2, 1, 916, 128, 1, 1, true);
  if (_friendContainer) _friendContainer->addChild(_friendList);
  _friendList->itemRendererFactory = [] { return std::make_shared<FriendListItem>(); };
  _friendList->initReuseItem(8);
  _friendList->dataProvider = rt::Value::array();
  _friendList->reload();
}

void FriendListView::onInitListeners() {
  std::weak_ptr<FriendListView> me = std::static_pointer_cast<FriendListView>(shared_from_this());
  if (_friendRequestBtn)
    _friendRequestBtn->addEventListener("click", rt::EventListener::guarded(me, [me](rt::Event&) {
                                          auto self = me.lock();
                                          // The mark is cleared before the event goes out, so it
                                          // is already gone when listeners act on SHOW_REQUEST.
                                          self->hideNewRequestMc();
                                          CEventBus::sharedBus()->dispatchEventWith(SHOW_REQUEST, false);
                                        }),
                                        false, 0, true);
  if (_addFriendBtn)
    _addFriendBtn->addEventListener(
        "click", rt::EventListener::guarded(me, [](rt::Event&) { CEventBus::sharedBus()->dispatchEventWith(SHOW_ADD, false); }),
        false, 0, true);
}

// Overrides show and not afterShow because the base returns early on a visible panel: this way
// calling show() again still reloads the rows from the cached list.
void FriendListView::show() {
  FriendBaseView::show();
  auto module = friendController();
  loadFriends(module ? module->friendCachedList() : rt::Value::array());
}

void FriendListView::showNewRequestMc() {
  if (_newRequestFlag) _newRequestFlag->setVisible(true);
}

void FriendListView::hideNewRequestMc() {
  if (_newRequestFlag) _newRequestFlag->setVisible(false);
}

void FriendListView::hongbaoSort(const rt::Value& list) {
  if (!list.isArray()) return;
  struct Row {
    int key;
    rt::Value element;
  };
  // Each key is worked out once, and the elements are sorted in a separate vector, so the list is
  // not touched until the order is final.
  std::vector<Row> rows;
  for (size_t i = 0; i < list.size(); ++i) {
    rt::Value element = list.at(i);
    auto r = FriendItemBaseData::of(element);
    int key = 0;
    if (r) {
      bool offline = r->get("status").toInt() == FriendItemBaseData::STATUS_OFFLINE;
      bool sender = r->get("giveYouHongBao").truthy();
      bool collected = sender && r->get("myHongBaoId").isNullish();
      // The weights 4, 2 and 1 make each test outrank those after it. Friends not offline get 0
      // for a packet waiting, 1 for one collected and 2 for none; offline friends get 4, 5 and 6.
      // An offline friend with a packet waiting (4) thus still comes after an online one without
      // (2).
      key = (offline ? 4 : 0) + (sender ? 0 : 2) + (collected ? 1 : 0);
    } else {
      // Above the highest record key, 6, so elements that are no records go to the end.
      key = 8;
    }
    rows.push_back({key, element});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  // Written back into the same array, so the module's cached list takes the new order too.
  for (size_t i = 0; i < rows.size(); ++i) list.setAt(i, rows[i].element);
}

void FriendListView::loadFriends(const rt::Value& list) {
  // Sorting comes before the provider is set, so the reload below draws the rows in their final
  // order.
  hongbaoSort(list);
  if (_friendList) {
    _friendList->dataProvider = list;
    _friendList->reload();
  }
  rt::Value user = CEngine::getData("CDataUserInfo");
  // Negative levels are raised to 0 before the cast; -1 would otherwise turn into 4294967295.
  // Missing user data also gives level 0.
  uint32_t level = user.isObject() ? static_cast<uint32_t>(std::max(0, user.get("level").toInt())) : 0;
  double limit = LevelDataManager::GetCurrentLevelFriends(level);
  if (_friendNum)
    CFontUtils::setEmbeddedFonts(_friendNum, rt::Value(std::to_string(list.size()) + "/" + rt::Value(limit).toString()));
  if (_noFriendTxt) _noFriendTxt->setVisible(list.empty());
}
