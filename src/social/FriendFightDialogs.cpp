/*
 * Drives both sides of a friendly fight through two managers, one instance of each per game slot.
 * A manager's enter raises the wait overlay, loads the art, builds a view inside its own container
 * scene, hangs that on the running scene and calls the view's show. Button clicks go from the view
 * to the registered CModuleFriend, which is looked up at the time of the click. An entry counter,
 * moved on by enter and by exit, makes an outdated load callback return without building anything.
 * The service at the end passes the home screen's fight calls to the request manager and the
 * friends module.
 */
#include "social/FriendFightDialogs.h"

#include <algorithm>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "social/CModuleFriend.h"
#include "social/FriendItemBaseData.h"
#include "services/HomeNeighbours.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/LadderBadgeSprite.h"

namespace {
constexpr const char* kFightOverlay = "CModuleNetworkLoading";

// The slot's place for one manager; making is true just while instOf constructs it, which is how
// the constructor can tell a proper creation from a stray one.
template <class T>
struct Holder {
  std::shared_ptr<T> inst;
  bool making = false;
};
template <class T>
Holder<T>& holder() {
  // Looked up through the current game slot on each call instead of a process-wide static, so
  // callers should go through inst() and not keep the pointer across games.
  return GameSlot::current().single<Holder<T>>([] { return std::make_shared<Holder<T>>(); });
}
template <class T>
T* instOf() {
  Holder<T>& h = holder<T>();
  if (!h.inst) {
    // The flag must be up before make_shared, because the constructor calls checkSingle, and inst
    // is still empty at that moment.
    h.making = true;
    h.inst = std::make_shared<T>();
    h.making = false;
  }
  return h.inst.get();
}
template <class T>
void checkSingle() {
  // Passes during the first construction inside instOf. A manager constructed directly finds
  // making false and throws.
  if (!holder<T>().making || holder<T>().inst) throw rt::Error("singleton err");
}

// Gives null, after logging, when the class is missing or does not yield a movie clip; the callers
// then stop before building a view.
std::shared_ptr<fl::MovieClip> fightArt(const char* symbol, const char* library) {
  auto cls = CClass::getClassDirect(symbol, library);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) CToolLog::o()->error(std::string("friendly fight: no symbol ") + symbol + " in " + library);
  return art;
}

void fightText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}
}  // namespace

// ---- FriendFightConfirmView

FriendFightConfirmView::FriendFightConfirmView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  setVisible(false);
}

void FriendFightConfirmView::onInitialize() {
  VFlashLayer::onInitialize();
  _cancelBtn = _ui ? _ui->getChild<fl::DisplayObject>("cancelBtn") : nullptr;
  // Done here and not in the constructor, because shared_from_this needs a shared pointer that
  // already owns the view.
  std::weak_ptr<FriendFightConfirmView> me = std::static_pointer_cast<FriendFightConfirmView>(shared_from_this());
  if (_cancelBtn)
    _cancelBtn->addEventListener("click", rt::EventListener::bindWeak(me, &FriendFightConfirmView::onMouseClick), false,
                                 0, true);
}

void FriendFightConfirmView::show(const std::shared_ptr<FriendItemBaseData>& record) {
  // Kept for the cancel button, which withdraws the challenge of this same record.
  _data = record;
  setVisible(true);
  if (auto module = CModuleFriend::registered()) module->requestFight(record, [] {});
}

// The click withdraws the challenge and leaves the dialog as it is; taking it down is the work of
// CXXXFightWait::hide and exit.
void FriendFightConfirmView::onMouseClick(rt::Event&) {
  if (auto module = CModuleFriend::registered()) module->cancelFight(_data, [] {});
}

// ---- FightRequestView

FightRequestView::FightRequestView(std::shared_ptr<fl::MovieClip> ui) : VFlashNode(""), _ui(std::move(ui)) {
  if (_ui) {
    addChild(_ui);
    auto& art = *_ui;
    // Children are found by name and may be null, which is why the later uses of these fields test
    // them first.
    _confirmBtn = art.getChild<fl::DisplayObject>("okBtn");
    _cancleBtn = art.getChild<fl::DisplayObject>("cancelBtn");
    _levelTxt = art.getChild<fl::TextField>("levelTxt");
    _nameTxt = art.getChild<fl::TextField>("nameTxt");
    _forceTxt = art.getChild<fl::TextField>("forceTxt");
    _sexMC = art.getChild<fl::MovieClip>("sexMC");
    _winRateTxt = art.getChild<fl::TextField>("winRateTxt");
    _headMC = art.getChild<fl::MovieClip>("headMC");
    _rankTxt = art.getChild<fl::TextField>("rankTxt");
    _ladderbadge = art.getChild<fl::MovieClip>("flagContainer");
    for (const auto& field : {_forceTxt, _rankTxt, _levelTxt, _nameTxt})
      if (field) CFontUtils::setEmbeddedFonts(field);
    if (_sexMC) _sexMC->gotoAndStop(1);
  }
  setVisible(false);
  _waitingTimer = std::make_shared<rt::Timer>(60000, 1);
  _headImg = std::make_shared<HeadImageLoader>(118, 118, -1);
  if (_headMC) _headMC->addChild(_headImg);
}

void FightRequestView::show(const std::shared_ptr<FriendItemBaseData>& record) {
  setVisible(true);
  _data = record;
  if (!record) return;
  // The listeners go on at the first showing, when the view is held by a shared pointer.
  if (!_onConfirm) {
    // _onConfirm doubles as the mark that the listeners are on, so showing the same view again
    // does not add them twice and one click gives one answer.
    std::weak_ptr<FightRequestView> me = std::static_pointer_cast<FightRequestView>(shared_from_this());
    _onConfirm = rt::EventListener::bindWeak(me, &FightRequestView::onConfirm);
    _onCancel = rt::EventListener::bindWeak(me, &FightRequestView::onCancel);
    _onWait = rt::EventListener::guarded(me, [](rt::Event&) {});
    if (_confirmBtn) _confirmBtn->addEventListener("click", _onConfirm);
    if (_cancleBtn) _cancleBtn->addEventListener("click", _onCancel);
    _waitingTimer->addEventListener(rt::Timer::TIMER_COMPLETE, _onWait);
  }
  const auto& r = *record;
  rt::Value rank = r.get("rank");
  // A rank of 0 or none counts as unranked and shows the fixed text for places beyond 10,000; rank
  // 25 is put into PLAYER_INFO_2 as value1.
  fightText(_rankTxt, rank.truthy() ? CToolLanguage::o()->getLanguageString("PLAYER_INFO_2", rt::Value::object({{"value1", rank}}))
                                    : "1万名以外");
  fightText(_forceTxt, r.titleName());
  if (_ui) {
    rt::Value score = r.get("score");
    fightText(_ui->getChild<fl::TextField>("scoreTxt"), score.isNullish() ? "" : score.toString());
  }
  rt::Value name = r.get("nickname");
  fightText(_nameTxt, name.isNullish() ? "" : name.toString());
  // Frames count from 1, so gender 0 shows frame 1 and gender 1 frame 2. With two frames, gender 5
  // gives 6 and is cut to 2. The inner max keeps the upper bound from falling below 1, as
  // std::clamp requires.
  if (_sexMC) _sexMC->gotoAndStop(std::clamp(r.get("gender").toInt() + 1, 1, std::max(1, _sexMC->totalFrames())));
  if (_confirmBtn) _confirmBtn->setVisible(true);
  fightText(_levelTxt, r.get("level").isNullish() ? "" : r.get("level").toString());
  if (_headImg) {
    _headImg->setVip(r.get("viplevel"));
    rt::Value pic = r.get("headpic");
    _headImg->setImageSource(pic.isNullish() ? "" : pic.toString());
  }
  if (_ladderbadge) {
    // The old badge goes first, or each further showing would stack another one in the container.
    _ladderbadge->removeChildren();
    _ladderbadge->addChild(std::make_shared<LadderBadgeSprite>(r.get("ladderBadge").toInt()));
  }
}

void FightRequestView::onDispose() {
  // A view disposed before its first showing has no listeners yet, so each is tested. Removal
  // needs the same listener objects that show added, hence the members.
  if (_onConfirm && _confirmBtn) _confirmBtn->removeEventListener("click", _onConfirm);
  if (_onCancel && _cancleBtn) _cancleBtn->removeEventListener("click", _onCancel);
  if (_onWait) _waitingTimer->removeEventListener(rt::Timer::TIMER_COMPLETE, _onWait);
  VFlashNode::onDispose();
}

void FightRequestView::onConfirm(rt::Event&) {
  // Closing first does not destroy this view: the manager still holds it in _requestFightView, so
  // _data can be read below.
  CXXXFightRequest::inst()->exit();
  CToolLog::o()->debug(CToolLanguage::o()->getLanguageString("FRIEND_6"));
  auto module = CModuleFriend::registered();
  if (module && _data) module->agreeFight(_data->get("uid"), [] { CXXXFightRequest::inst()->exit(); });
}

void FightRequestView::onCancel(rt::Event&) {
  CToolLog::o()->debug(CToolLanguage::o()->getLanguageString("FRIEND_7"));
  auto module = CModuleFriend::registered();
  if (module && _data) module->refuseFight(_data->get("uid"), [] { CXXXFightRequest::inst()->exit(); });
}

// ---- CXXXFightWait

CXXXFightWait* CXXXFightWait::inst() { return instOf<CXXXFightWait>(); }
CXXXFightWait::CXXXFightWait() { checkSingle<CXXXFightWait>(); }

void CXXXFightWait::enter(const std::shared_ptr<FriendItemBaseData>& record) {
  _enterParam = record;
  // The number is captured by value and compared when the load ends. If enter makes it 1 and exit
  // then makes it 2, the load of 1 returns without building a dialog.
  unsigned entry = ++_entry;
  CEngine::enterModule(kFightOverlay);
  _loading = true;
  CClass::loadSwf({"friend.swf"}, nullptr, [entry](const rt::ValueList&) {
    auto self = CXXXFightWait::inst();
    if (entry != self->_entry) return;
    self->_loading = false;
    CEngine::exitModule(kFightOverlay);
    auto art = fightArt(FriendFightConfirmView::SYMBOL, "friend.swf");
    if (!art) return;
    self->_fightWaitView = std::make_shared<FriendFightConfirmView>(art);
    // The view gets a container of its own, so exit can take the whole dialog off by removing one
    // node.
    self->_requestScence = std::make_shared<VFlashLayerScene>();
    self->_requestScence->normalLayer()->addChild(self->_fightWaitView);
    if (auto scene = VUXDirector::o()->currentFlashScene())
      scene->addChild(self->_requestScence);
    else
      CToolLog::o()->error("CXXXFightWait: no display-list scene runs; the waiting dialog is not shown");
    // Comes last because show also sends the challenge: when the art is missing, the return above
    // means none is sent.
    self->_fightWaitView->show(self->_enterParam);
  });
}

void CXXXFightWait::hide() {
  if (_fightWaitView) _fightWaitView->hide();
  exit();
}

void CXXXFightWait::exit() {
  // Outdates a load still under way. Its callback then returns before its own overlay exit, so the
  // overlay has to be left here.
  ++_entry;
  if (std::exchange(_loading, false)) CEngine::exitModule(kFightOverlay);
  if (_requestScence) _requestScence->removeFromParent();
}

// Reads the view's own visible flag, not the container's place in the scene; hide clears that flag
// before it calls exit.
bool CXXXFightWait::isShow() const { return _fightWaitView && _fightWaitView->isshowing(); }

// ---- CXXXFightRequest

CXXXFightRequest* CXXXFightRequest::inst() { return instOf<CXXXFightRequest>(); }
CXXXFightRequest::CXXXFightRequest() { checkSingle<CXXXFightRequest>(); }

void CXXXFightRequest::enter(const rt::Value& friendInfo) {
  // An older request still up goes first, so that exit never leaves one behind.
  exit();
  _enterParam = friendInfo;
  // exit above has already moved the counter, so a first enter goes from 0 to 1 there and to 2
  // here; what matters is that the value is new, not that it is consecutive.
  unsigned entry = ++_entry;
  CEngine::enterModule(kFightOverlay);
  _loading = true;
  CClass::loadSwf({"fight_request.swf"}, nullptr, [entry](const rt::ValueList&) {
    auto self = CXXXFightRequest::inst();
    // An outdated load must not touch _loading or the overlay: exit has already settled both for
    // it, and they may now belong to a newer request.
    if (entry != self->_entry) return;
    self->_loading = false;
    CEngine::exitModule(kFightOverlay);
    auto art = fightArt(FightRequestView::SYMBOL, "fight_request.swf");
    if (!art) return;
    self->_requestFightView = std::make_shared<FightRequestView>(art);
    self->_requestScence = std::make_shared<VFlashLayerScene>();
    self->_requestScence->aboveLayer()->addChild(self->_requestFightView);
    if (auto scene = VUXDirector::o()->currentFlashScene())
      scene->normalLayer()->addChild(self->_requestScence);
    else
      CToolLog::o()->warn("CXXXFightRequest: no display-list scene runs; the request is not shown");
    // The record is built from the stored parameter, so show gets a non-null record even when
    // friendInfo is no object; it then holds just the constructor's defaults.
    self->_requestFightView->show(std::make_shared<FriendItemBaseData>(self->_enterParam));
  });
}

void CXXXFightRequest::exit() {
  // A withdrawal while the art loads: the dialog is never shown.
  ++_entry;
  // The exchange leaves the overlay at most once per load. Before the first enter nothing is
  // loading and both pointers are null, so the call does no more than move the counter.
  if (std::exchange(_loading, false)) CEngine::exitModule(kFightOverlay);
  if (_requestFightView) _requestFightView->hide();
  if (_requestScence) _requestScence->removeFromParent();
}

bool CXXXFightRequest::isShow() const {
  // Needs the container to have a parent as well as a visible view: with no running scene the view
  // is visible inside a container that hangs nowhere, and the answer is false.
  return _requestFightView && _requestFightView->visible() && _requestScence && _requestScence->parent();
}

// ---- the home screen's routing

namespace {
// Keeps nothing of the calls: they come for the whole run.
class FriendFights : public HomeNeighbours::Service {
 public:
  void fightRequestEnter(const rt::Value& friendInfo) override { CXXXFightRequest::inst()->enter(friendInfo); }
  void fightRequestExit() override { CXXXFightRequest::inst()->exit(); }
  void onGetRefuseRequest() override {
    // The module is looked up at each call because it may not be registered when the server's
    // answer comes; the call is then dropped.
    if (auto module = CModuleFriend::registered()) module->onGetRefuseRequest();
  }
  void onGetAgreeRequest() override {
    if (auto module = CModuleFriend::registered()) module->onGetAgreeRequest();
  }
};
}  // namespace

// Creates no dialog manager yet: each is made by the first inst() call, in the game slot current
// at that time.
void installFriendFights() { HomeNeighbours::install(std::make_shared<FriendFights>()); }
