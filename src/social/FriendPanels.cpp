/*
 * Wires two friend panels so that a row never talks to the server itself. A press on a row button
 * dispatches an event on the shared CEventBus; the view listening there calls CModuleFriend. Lists
 * that come back go into the grid's dataProvider, followed by reload() to redraw the rows. Reply
 * callbacks hold their view weakly, so a reply for a destroyed panel changes nothing on screen.
 * The bus outlives the panels, so each view keeps the listeners it put there and takes them off in
 * onDispose.
 */
#include "social/FriendPanels.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "social/CModuleFriend.h"
#include "social/FriendItemBaseData.h"
#include "social/FriendMainView.h"
#include "ui/CReuseScrollGrid.h"

namespace {
// Yields null, with an error in the log, when the class or the instance cannot be had; callers
// pass the result on to listen, which accepts null. With a null parent the object is still made
// and placed, but belongs to no display list.
std::shared_ptr<fl::DisplayObject> panelSymbol(const char* name, double x, double y,
                                               const std::shared_ptr<fl::MovieClip>& into) {
  auto cls = CClass::getClassDirect(name, "friend.swf");
  auto made = cls ? cls->createAs<fl::DisplayObject>() : nullptr;
  if (!made) {
    CToolLog::o()->error(std::string("friends: no symbol ") + name + " in friend.swf");
    return nullptr;
  }
  made->setX(x);
  made->setY(y);
  if (into) into->addChild(made);
  return made;
}

// The container is measured before the grid becomes its child, so the grid has no part in its own
// size; without a container the size is 916 by 400. The provider starts as an empty array, which
// lets showEmpty and refreshList query it before any reply has come.
std::shared_ptr<CReuseScrollGrid> rowGrid(const std::shared_ptr<fl::MovieClip>& container,
                                          CReuseScrollGrid::RendererFactory factory) {
  int w = container ? static_cast<int>(container->width()) : 916;
  int h = container ? static_cast<int>(container->height()) : 400;
  auto grid = std::make_shared<CReuseScrollGrid>(w, h, 2, 1, 916, 128, 1, 1, true);
  if (container) container->addChild(grid);
  grid->itemRendererFactory = std::move(factory);
  grid->initReuseItem(8);
  grid->dataProvider = rt::Value::array();
  grid->reload();
  return grid;
}

// The last argument asks for a weak listener, so the button does not keep it alive. A null target
// is skipped, which lets a panel work with parts of its art absent.
void listen(const std::shared_ptr<fl::DisplayObject>& target, rt::EventListener listener) {
  if (target) target->addEventListener("click", std::move(listener), false, 0, true);
}
}  // namespace

// ---- FriendAddItem

void FriendAddItem::initUI() {
  // The base call creates _ui, the parent handed to panelSymbol, so it has to come first.
  FriendItemBaseView::initUI();
  requestBtn = panelSymbol("vux.game.view.friend.FriendRequestBtn", 587.95, 30.95, _ui);
}

void FriendAddItem::initListeners() {
  FriendItemBaseView::initListeners();
  std::weak_ptr<FriendAddItem> me = std::static_pointer_cast<FriendAddItem>(shared_from_this());
  listen(requestBtn, rt::EventListener::guarded(me, [me](rt::Event&) {
           // The record is read at the click and not when the listener is made: the grid reuses
           // rows, and the uid must be that of the player shown now. The lock is dereferenced
           // untested, which relies on guarded running the body only while the row lives.
           auto r = me.lock()->record();
           if (!r) return;
           CEventBus::sharedBus()->dispatchEventWith(FriendAddView::REQUEST_FRIEND, false,
                                                     rt::Value::object({{"uid", r->get("uid")}}));
         }));
}

// ---- FriendAddView

void FriendAddView::onInitUI() {
  // Without art no grid is built and _strangerList stays null, which is why onSearch and showList
  // test it.
  if (!_ui) return;
  _strangerListConatainer = _ui->getChild<fl::MovieClip>("listContainer");
  _searchBtn = _ui->getChild<fl::DisplayObject>("searchBtn");
  _searchTxt = _ui->getChild<fl::TextField>("searchTxt");
  _tipTxt = _ui->getChild<fl::MovieClip>("tipTxt");
  _refreshBtn = _ui->getChild<fl::DisplayObject>("reflashBtn");
  if (_searchTxt) {
    _searchTxt->setType("input");
    CFontUtils::setEmbeddedFonts(_searchTxt);
  }
  if (auto content = _tipTxt ? _tipTxt->getChild<fl::TextField>("contentTxt") : nullptr)
    CFontUtils::setEmbeddedFonts(content);
  showTip("FRIEND_4");
  // The grid exists before the request goes out, so showList has somewhere to put the rows however
  // early the reply comes.
  _strangerList = rowGrid(_strangerListConatainer, [] { return std::make_shared<FriendAddItem>(); });
  getRecommend();
}

void FriendAddView::onInitListeners() {
  std::weak_ptr<FriendAddView> me = std::static_pointer_cast<FriendAddView>(shared_from_this());
  listen(_searchBtn, rt::EventListener::bindWeak(me, &FriendAddView::onSearch));
  listen(_refreshBtn, rt::EventListener::bindWeak(me, &FriendAddView::onRefresh));
  // Kept in a field because removeEventListener needs this same listener again. The module is
  // looked up at each event, and a payload that is no object is dropped. The empty callback means
  // the panel does not change once the request is answered.
  _onRequestFriend = gpu::EventListener::guarded(me, [](gpu::Event& e) {
    auto module = CModuleFriend::registered();
    if (!module || !e.data().isObject()) return;
    module->requestBeFriend(e.data().get("uid").toString(), [] {});
  });
  CEventBus::sharedBus()->addEventListener(REQUEST_FRIEND, _onRequestFriend);
}

void FriendAddView::onDispose() {
  // The exchange empties the field while handing over the old listener, so a second disposal, or
  // one before onInitListeners ran, removes nothing.
  if (_onRequestFriend)
    CEventBus::sharedBus()->removeEventListener(REQUEST_FRIEND, std::exchange(_onRequestFriend, nullptr));
  FriendBaseView::onDispose();
}

void FriendAddView::showTip(const char* key) {
  if (!_tipTxt) return;
  _tipTxt->setVisible(true);
  if (auto content = _tipTxt->getChild<fl::TextField>("contentTxt"))
    CFontUtils::setEmbeddedFonts(content, rt::Value(CToolLanguage::o()->getLanguageString(key)));
}

std::string FriendAddView::tip() const {
  // The empty string also stands for a missing tip clip or text field, not just for a hidden tip.
  if (!_tipTxt || !_tipTxt->visible()) return "";
  auto content = _tipTxt->getChild<fl::TextField>("contentTxt");
  return content ? content->text() : "";
}

void FriendAddView::getRecommend() {
  auto module = friendController();
  if (!module) return;
  // Runs at start-up and again for each refresh press. The weak pointer lets the panel be
  // destroyed while the request is under way.
  std::weak_ptr<FriendAddView> me = std::static_pointer_cast<FriendAddView>(shared_from_this());
  module->getRecommendFriend([me](const rt::Value& list) {
    if (auto self = me.lock()) self->showList(list);
  });
}

void FriendAddView::onRefresh(rt::Event&) { getRecommend(); }

void FriendAddView::onSearch(rt::Event&) {
  // The old rows go before the keyword is looked at, so they neither linger during a search nor
  // survive an empty one: pressing search with no text leaves 0 rows and the FRIEND_4 tip, and no
  // request is made.
  if (_strangerList) {
    _strangerList->dataProvider = rt::Value::array();
    _strangerList->reload();
  }
  std::string keyword = _searchTxt ? _searchTxt->text() : "";
  if (keyword.empty()) {
    showTip("FRIEND_4");
    return;
  }
  auto module = friendController();
  if (!module) return;
  std::weak_ptr<FriendAddView> me = std::static_pointer_cast<FriendAddView>(shared_from_this());
  module->getUserListByKeyword(keyword, [me](const rt::Value& list) {
    if (auto self = me.lock()) self->showList(list);
  });
}

void FriendAddView::showList(const rt::Value& list) {
  // A reply that is no array counts as no result: null becomes an empty array, so the tip turns to
  // FRIEND_5 and the grid is emptied. With 3 rows the tip is hidden and the grid shows them.
  // Searches and recommendations both end here.
  rt::Value rows = list.isArray() ? list : rt::Value::array();
  if (!rows.empty()) {
    if (_tipTxt) _tipTxt->setVisible(false);
  } else {
    showTip("FRIEND_5");
  }
  if (_strangerList) {
    _strangerList->dataProvider = rows;
    _strangerList->reload();
  }
}

// ---- FriendRequestItem

void FriendRequestItem::initUI() {
  FriendItemBaseView::initUI();
  agreeBtn = panelSymbol("vux.game.view.friend.FriendRequestAgreeBtn", 507.45, 29.95, _ui);
  refuseBtn = panelSymbol("vux.game.view.friend.FriendRequestRefuseBtn", 642.45, 29.95, _ui);
}

void FriendRequestItem::initListeners() {
  FriendItemBaseView::initListeners();
  std::weak_ptr<FriendRequestItem> me = std::static_pointer_cast<FriendRequestItem>(shared_from_this());
  listen(agreeBtn, rt::EventListener::bindWeak(me, &FriendRequestItem::argeeRequest));
  listen(refuseBtn, rt::EventListener::bindWeak(me, &FriendRequestItem::refuseRequest));
}

void FriendRequestItem::argeeRequest(rt::Event&) {
  // The whole data value travels, not just the uid, because refreshList later finds the entry by
  // the identity of its record.
  CEventBus::sharedBus()->dispatchEventWith(FriendRequestView::AGREE_ADD_FRIEND, false,
                                            rt::Value::object({{"data", data()}, {"index", index()}}));
}

void FriendRequestItem::refuseRequest(rt::Event&) {
  CEventBus::sharedBus()->dispatchEventWith(FriendRequestView::REFUSE_ADD_FRIEND, false,
                                            rt::Value::object({{"data", data()}, {"index", index()}}));
}

// ---- FriendRequestView

void FriendRequestView::onInitUI() {
  if (!_ui) return;
  _noTxt = _ui->getChild<fl::DisplayObject>("noTxt");
  _addFriendBtn = _ui->getChild<fl::DisplayObject>("addFriendBtn");
  _listContainer = _ui->getChild<fl::MovieClip>("listContainer");
  _requestList = rowGrid(_listContainer, [] { return std::make_shared<FriendRequestItem>(); });
  // Called once the grid is in place; its provider is still empty, so the empty-list controls show
  // until the first reply brings requests.
  showEmpty();
}

void FriendRequestView::onInitListeners() {
  std::weak_ptr<FriendRequestView> me = std::static_pointer_cast<FriendRequestView>(shared_from_this());
  // The search panel belongs to the main view, so the switch goes through the module; nothing
  // happens while either is absent.
  listen(_addFriendBtn, rt::EventListener::guarded(me, [](rt::Event&) {
           auto module = CModuleFriend::registered();
           if (module && module->friendMainView()) module->friendMainView()->showFriendAdd();
         }));
  _onAgreeBus = gpu::EventListener::bindWeak(me, &FriendRequestView::onAgree);
  _onRefuseBus = gpu::EventListener::bindWeak(me, &FriendRequestView::onRefuse);
  CEventBus::sharedBus()->addEventListener(AGREE_ADD_FRIEND, _onAgreeBus);
  CEventBus::sharedBus()->addEventListener(REFUSE_ADD_FRIEND, _onRefuseBus);
}

void FriendRequestView::onDispose() {
  auto bus = CEventBus::sharedBus();
  if (_onAgreeBus) bus->removeEventListener(AGREE_ADD_FRIEND, std::exchange(_onAgreeBus, nullptr));
  if (_onRefuseBus) bus->removeEventListener(REFUSE_ADD_FRIEND, std::exchange(_onRefuseBus, nullptr));
  FriendBaseView::onDispose();
}

void FriendRequestView::showEmpty() {
  // Judges by the provider and not by the rows on screen, so it must run after each change of
  // dataProvider but need not wait for reload(). A missing grid counts as empty.
  bool empty = !_requestList || _requestList->dataProvider.empty();
  if (_noTxt) _noTxt->setVisible(empty);
  if (_addFriendBtn) _addFriendBtn->setVisible(empty);
}

void FriendRequestView::afterShow() {
  auto module = friendController();
  if (!module) return;
  std::weak_ptr<FriendRequestView> me = std::static_pointer_cast<FriendRequestView>(shared_from_this());
  // Until the reply arrives the rows of the previous showing stay in place; onGetRequests then
  // replaces them as a whole.
  module->getFriendRequests([me](const rt::Value& list) {
    if (auto self = me.lock()) self->onGetRequests(list);
  });
}

void FriendRequestView::onGetRequests(const rt::Value& list) {
  if (!_requestList) return;
  _requestList->dataProvider = list.isArray() ? list : rt::Value::array();
  showEmpty();
  _requestList->reload();
}

void FriendRequestView::onAgree(gpu::Event& e) {
  // An event whose data yields no record is ignored, so no request goes out without a uid.
  auto record = FriendItemBaseData::of(e.data().get("data"));
  if (!record) return;
  _currentData = record;
  _currentIndex = e.data().get("index").toInt();
  auto module = friendController();
  if (!module) return;
  std::weak_ptr<FriendRequestView> me = std::static_pointer_cast<FriendRequestView>(shared_from_this());
  // The module is held weakly as well, so a callback waiting inside it does not keep it alive.
  std::weak_ptr<CModuleFriend> friends = module;
  // The two steps are independent: the new friend enters the cached list even if this panel is
  // gone by then, and the request row is dropped only if the panel still exists. Until this
  // callback runs the row stays in the list.
  module->agreeAddFriend(record->get("uid"), [me, friends, record] {
    if (auto m = friends.lock()) m->friendCachedList().push(rt::Value(record));
    if (auto self = me.lock()) self->refreshList(record);
  });
}

void FriendRequestView::onRefuse(gpu::Event& e) {
  auto record = FriendItemBaseData::of(e.data().get("data"));
  if (!record) return;
  _currentData = record;
  _currentIndex = e.data().get("index").toInt();
  auto module = friendController();
  if (!module) return;
  std::weak_ptr<FriendRequestView> me = std::static_pointer_cast<FriendRequestView>(shared_from_this());
  // Same path as onAgree, but the cached friend list is left alone.
  module->refuseAddFriend(record->get("uid"), [me, record] {
    if (auto self = me.lock()) self->refreshList(record);
  });
}

// Removes by record identity and not by index, since another answer may have shifted the rows
// while this one was under way. For rows A, B, C with B answered, kept becomes A, C and is written
// back into the same array. A record listed twice loses its first entry; one no longer listed
// changes nothing.
void FriendRequestView::refreshList(const std::shared_ptr<FriendItemBaseData>& record) {
  if (!_requestList) return;
  rt::Value list = _requestList->dataProvider;
  rt::Value kept = rt::Value::array();
  bool removed = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!removed && FriendItemBaseData::of(list.at(i)) == record) {
      removed = true;
      continue;
    }
    kept.push(list.at(i));
  }
  list.clear();
  for (size_t i = 0; i < kept.size(); ++i) list.push(kept.at(i));
  // Comes after the refill, so that answering the last request brings the empty-list controls
  // back.
  showEmpty();
  _requestList->reload();
}
