/*
 * Shows the head pictures the player may use in a sliding panel and sends the touched one to the
 * profile module. show asks for the handbook; onHandbook turns the answer into rows of names,
 * which the grid hands through HeadListItem and HeadGroup down to the HeadView cells. A touched
 * cell calls changeHeadPic on the running module and, once that succeeds, announces the new
 * picture on the event bus. _request, _isShow and _overlayUp decide together whether a late
 * handbook answer is dropped, only fills the list, or also brings the panel in.
 */
#include "profile/ChangeHeadPicView.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "profile/CModulePlayerInfo.h"
#include "profile/ProfileRules.h"
#include "rt/Json.h"
#include "tw/TweenLite.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/common/HeadImageLoader.h"

namespace {
constexpr const char* kHeadUpdate = "playerinfo.headupdate";
}  // namespace

// ---- HeadView

HeadView::HeadView(std::shared_ptr<fl::MovieClip> ui) : _ui(std::move(ui)) {}

void HeadView::onInitialize() {
  if (!_ui) return;
  addChild(_ui);
  auto container = _ui->getChild<fl::DisplayObject>("headContainer");
  _cardHead = std::make_shared<HeadImageLoader>(118, 118, -1);
  // The loader is added beside headContainer and not into it, so it has to take over the
  // container's coordinates to appear in its place.
  if (container) {
    _cardHead->setX(container->x());
    _cardHead->setY(container->y());
  }
  _ui->addChild(_cardHead);
  show(EMPTY_PIC);
  std::weak_ptr<HeadView> me = std::static_pointer_cast<HeadView>(shared_from_this());
  // Kept in a member because onDispose must remove this same listener.
  _click = rt::EventListener::bindWeak(me, &HeadView::changeHead);
  _cardHead->addEventListener("click", _click);
}

void HeadView::onDispose() {
  if (_cardHead && _click) _cardHead->removeEventListener("click", _click);
}

void HeadView::show(const std::string& name) {
  if (_cardHead) _cardHead->setImageSource(name);
}

// A truthy name that isHeadPicName refuses is logged and then treated like an empty one: it never
// reaches the loader and does not replace _data, the name changeHead sends.
void HeadView::refresh(const rt::Value& name) {
  if (name.truthy() && profile::isHeadPicName(name.toString())) {
    _data = name;
    show(name.toString());
    return;
  }
  if (name.truthy()) CToolLog::o()->warn("HeadView: a head picture name is refused: " + name.toString());
  show(EMPTY_PIC);
}

void HeadView::changeHead(rt::Event&) {
  auto module = CModulePlayerInfo::running();
  // A cell that has not yet been given an accepted name sends nothing.
  if (!module || !_data.truthy()) return;
  std::weak_ptr<HeadView> me = std::static_pointer_cast<HeadView>(shared_from_this());
  module->changeHeadPic(_data, [me](const rt::Value& reply) {
    if (auto self = me.lock()) self->onHeadChanged(reply);
  });
}

void HeadView::onHeadChanged(const rt::Value& reply) {
  // The picture announced is the one the server confirms, not _data. changeHeadPic calls back only
  // when setInfo carries a headpic, and has written the new name to the own account by then.
  rt::Value set = reply.isObject() ? reply.get("setInfo") : rt::Value();
  rt::Value pic = set.isObject() ? set.get("headpic") : rt::Value();
  CEventBus::sharedBus()->dispatchEventWith(kHeadUpdate, false, rt::Value::object({{"pic", pic}}));
}

// ---- HeadGroup

void HeadGroup::onInitialize() {
  if (!_ui) return;
  addChild(_ui);
  for (int i = 1; i <= 4; ++i) {
    auto cell = _ui->getChild<fl::MovieClip>("cardMC" + std::to_string(i));
    if (!cell) continue;
    auto view = std::make_shared<HeadView>(cell);
    // The position moves from the art to the wrapping view. A cell at x 130 gives a view at 130
    // with its art at 0; left as it was, the offset would count twice and the picture would stand
    // at 260.
    view->setX(cell->x());
    view->setY(cell->y());
    cell->setX(0);
    cell->setY(0);
    _cardList.push_back(view);
    addChild(view);
  }
}

void HeadGroup::refresh(const rt::Value& row) {
  // A row of two names fills and shows the first two cells and hides the others; a row that is no
  // array hides them all. Visibility is set both ways because the grid reuses its rows, and a
  // short row may later carry four names.
  size_t n = row.isArray() ? std::min<size_t>(4, row.size()) : 0;
  for (size_t i = 0; i < _cardList.size(); ++i) {
    if (i < n) _cardList[i]->refresh(row.at(i));
    _cardList[i]->setVisible(i < n);
  }
}

// ---- HeadListItem

void HeadListItem::onInitialize() {
  // Read directly, without waiting: the profile module builds its view, and with it this list,
  // only after the library has loaded.
  auto cls = CClass::getClassDirect(SYMBOL, CModulePlayerInfo::LIBRARY);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) {
    CToolLog::o()->error(std::string("HeadListItem: no ") + SYMBOL + "; an empty row");
    return;
  }
  _ui = std::make_shared<HeadGroup>(art);
  addChild(_ui);
  // Data may have been set before the art was built, when refreshData had nothing to fill, so it
  // is applied again here.
  refreshData();
}

void HeadListItem::refreshData() {
  if (_ui && _ui->isInitialized()) _ui->refresh(_data);
}

void HeadListItem::onDispose() { CToolLog::o()->debug("HeadListItem dispose"); }

// ---- ChangeHeadPicView

ChangeHeadPicView::ChangeHeadPicView(std::shared_ptr<fl::MovieClip> ui) : _ui(std::move(ui)) {
  // Starts just past the right edge, the same x to which slideOut returns it.
  setX(CApplicationConfig::o()->STAGE_WIDTH);
  if (_ui) addChild(_ui);
}

ChangeHeadPicView::~ChangeHeadPicView() = default;

void ChangeHeadPicView::onInitialize() {
  _returnBtn = _ui ? _ui->getChild<fl::DisplayObject>("backBtn") : nullptr;
  _headList = std::make_shared<CReuseScrollGrid>(544, 540, 2, 1, 544, 118, 10, 20, true);
  addChildTo(_headList, 35, 75);
  _headList->itemRendererFactory = [] { return std::make_shared<HeadListItem>(); };
  _headList->initReuseItem(8);
  _headList->dataProvider = rt::Value::array();
  _headList->reload();
  setVisible(false);
}

void ChangeHeadPicView::onDispose() {
  // Outdates an answer still on the way. onHandbook will then not run, so the overlay it would
  // have ended is ended here.
  ++_request;
  if (std::exchange(_overlayUp, false)) CEngine::exitModule(profile::OVERLAY);
  tw::TweenLite::killTweensOf(this);
}

void ChangeHeadPicView::show() {
  _isShow = true;
  // Only the latest request counts: if show runs twice, the answer to request 1 no longer matches
  // _request 2 and is dropped, and the overlay stays up until answer 2.
  unsigned request = ++_request;
  if (!_overlayUp) CEngine::enterModule(profile::OVERLAY);
  _overlayUp = true;
  std::weak_ptr<ChangeHeadPicView> me = std::static_pointer_cast<ChangeHeadPicView>(shared_from_this());
  CRemoteCall::o()->request(HANDBOOK_ROUTE, rt::Value::object(), CRemoteCall::Action([me, request](const rt::Value& reply) {
                              auto self = me.lock();
                              if (self && request == self->_request) self->onHandbook(reply);
                            }));
}

void ChangeHeadPicView::onHandbook(const rt::Value& reply) {
  if (std::exchange(_overlayUp, false)) CEngine::exitModule(profile::OVERLAY);
  rt::Value account = CEngine::getData("CDataUserInfo");
  rt::Value gender = account.isObject() ? account.get("gender") : rt::Value();
  rt::Value cards = reply.isObject() ? reply.get("cards") : rt::Value();
  if (NetWorkCheckUtil::checkObjectData(reply) || !cards.isString()) {
    // The pictures the player has unlocked are unknown: told, the default portrait offered alone.
    CToolLog::o()->warn(std::string("ChangeHeadPicView: ") + HANDBOOK_ROUTE +
                        " gave no cards; the default portrait alone: " + rt::JSON::stringify(reply));
    NetWorkCheckUtil::showErrorTip(reply);
    cards = rt::Value();
  }
  _headArr = profile::offeredHeads(gender, cards);
  if (_headList) {
    _headList->dataProvider = profile::headRows(_headArr);
    _headList->reload();
  }
  if (!_isShow) return;  // hidden while the handbook was on its way
  setVisible(true);
  slideIn();
}

void ChangeHeadPicView::hide() {
  // _request is left alone on purpose: a handbook answer still on the way must reach onHandbook to
  // end the overlay, and the cleared _isShow stops it there before the panel appears.
  _isShow = false;
  setVisible(false);
  slideOut();
}

void ChangeHeadPicView::slideIn() {
  // An earlier slide still running would go on writing x against the new one.
  tw::TweenLite::killTweensOf(this);
  // The panel ends flush with the right edge: a stage 640 wide and a panel 560 wide give x = 80.
  double target = CApplicationConfig::o()->STAGE_WIDTH - width();
  tw::TweenLite::to(std::static_pointer_cast<rt::Object>(shared_from_this()), SLIDE_IN_SECONDS, tw::Vars{{"x", target}});
}

void ChangeHeadPicView::slideOut() {
  tw::TweenLite::killTweensOf(this);
  tw::TweenLite::to(std::static_pointer_cast<rt::Object>(shared_from_this()), SLIDE_OUT_SECONDS,
                    tw::Vars{{"x", static_cast<double>(CApplicationConfig::o()->STAGE_WIDTH)}});
}
