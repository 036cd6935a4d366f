/*
 * Asks the server whether the player already has a role and, if not, runs the role creation
 * screen. CModuleRoleInit sends the query: a player with a role goes on to the game initialisation
 * state, another gets the art loaded and RoleInitMainView pushed with its two step views. The
 * steps do not call each other; they dispatch STEP_VOER and STEP_PRE on the shared event bus,
 * where the main view switches between them and carries the gender over. The second step calls
 * back into the module for random names and for the final request, whose success leads to the same
 * game initialisation state.
 */
#include "startup/CModuleRoleInit.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/BreakFruitManager.h"
#include "common/MessageBox.h"
#include "data/CDataEventLog.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/ChatUtil.h"
#include "rt/Json.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
// Measured with the field's length(): six characters pass, while seven are refused with
// ROLE_INIT_4 before anything is sent.
constexpr size_t kMaxNameChars = 6;

// The text of a key; a text table without it gives the key itself (logged).
std::string textOf(const char* key) {
  auto* language = CToolLanguage::o();
  if (language->hasLanguageString(key)) return language->getLanguageString(key);
  CToolLog::o()->error(std::string("CModuleRoleInit: no text for ") + key);
  return key;
}
// Undefined and null both become an empty text, so a missing reply field can be tested with
// empty().
std::string str(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }
// The comparison is loose, so a status of 200 or "200" succeeds; a reply that is no object counts
// as a failure.
bool succeeded(const rt::Value& reply) {
  return reply.isObject() && rt::Value::looseEquals(reply.get("status"), 200);
}
// The server's err_msg; when it has none (the request channel's own failures), the connection text.
std::string errorText(const rt::Value& reply) {
  std::string text = reply.isObject() ? str(reply.get("err_msg")) : std::string();
  if (text.empty()) text = textOf("LOGIN_CONNECT_FAIL");
  return text;
}
// A null clip or a failed lookup gives null and a warning. The results are meant for setShown and
// listen, which pass null over, so incomplete art loses parts instead of stopping the screen.
template <class T>
std::shared_ptr<T> child(const std::shared_ptr<fl::MovieClip>& ui, const char* name) {
  auto c = ui ? ui->getChild<T>(name) : nullptr;
  if (!c) CToolLog::o()->warn(std::string("role creation: the art has no ") + name);
  return c;
}
void setShown(const std::shared_ptr<fl::DisplayObject>& o, bool visible) {
  if (o) o->setVisible(visible);
}
void listen(const std::shared_ptr<fl::DisplayObject>& o, const char* type, rt::EventListener l) {
  if (o) o->addEventListener(type, std::move(l));
}
}  // namespace

// ---------------------------------------------------------------- RoleInitStpe1View

RoleInitStpe1View::RoleInitStpe1View(std::shared_ptr<fl::MovieClip> ui)
    : VFlashNode(""), _ui(ui ? std::move(ui) : std::make_shared<fl::MovieClip>()) {
  addChild(_ui);
}

// A flag timer may still be pending when the view goes.
RoleInitStpe1View::~RoleInitStpe1View() { rt::clearTimeout(_flagTimer); }

void RoleInitStpe1View::onInitialize() {
  VFlashNode::onInitialize();
  _boyMc = child<fl::DisplayObject>(_ui, "boyBtn");
  _girlMc = child<fl::DisplayObject>(_ui, "girlBtn");
  _selectBoy = child<fl::DisplayObject>(_ui, "selectBoy");
  _selectGirl = child<fl::DisplayObject>(_ui, "selectGirl");
  _okBtn = child<fl::DisplayObject>(_ui, "okBtn");
  _OKFlagMC = child<fl::DisplayObject>(_ui, "okFlagMC");
  setShown(_OKFlagMC, true);
  // The screen opens as stepOver leaves it after a tap on the boy: the boy is marked, and of the
  // two buttons just the girl's shows, so a tap is always a change.
  setShown(_selectBoy, true);
  setShown(_girlMc, true);
  setShown(_boyMc, false);
  setShown(_selectGirl, false);
  _showFlagLater();
  UmengameManager::Event("EVENT_REG_GENDER");
  UmengameManager::Event("EVENT_TUTORIAL_REGENTER");
  // Both buttons share one handler, which tells them apart by the event's current target.
  listen(_boyMc, fl::MouseEvent::CLICK, rt::EventListener::bind(this, &RoleInitStpe1View::stepOver));
  listen(_girlMc, fl::MouseEvent::CLICK, rt::EventListener::bind(this, &RoleInitStpe1View::stepOver));
  listen(_okBtn, fl::MouseEvent::CLICK, rt::EventListener::bind(this, &RoleInitStpe1View::onOK));
}

void RoleInitStpe1View::_showFlagLater() {
  // A quick second choice starts the 100 ms again, so at most one timer is pending per view.
  rt::clearTimeout(_flagTimer);
  _flagTimer = rt::setTimeout(rt::Loop::Callback::guarded(weak_from_this(),
                                                          [this] {
                                                            // The timer has fired and its id is spent; zero
                                                            // keeps a later clearTimeout from being given it.
                                                            _flagTimer = 0;
                                                            setShown(_OKFlagMC, true);
                                                          }),
                              100);
}

void RoleInitStpe1View::stepOver(rt::Event& e) {
  // The current target is the object listened on; the plain target could be a child inside the
  // button's art.
  bool boy = e.currentTarget() == _boyMc.get();
  // 0 is the boy and 1 the girl. The same number goes to the server and, plus one, picks the frame
  // of the head in the second step.
  _selectGender = boy ? 0 : 1;
  // Hides all five parts first, so that just the pair of the new choice has to be shown; the OK
  // flag comes back with the timer.
  for (const auto& o : {_OKFlagMC, _selectBoy, _boyMc, _selectGirl, _girlMc}) setShown(o, false);
  if (boy) {
    setShown(_selectBoy, true);
    setShown(_girlMc, true);
  } else {
    setShown(_selectGirl, true);
    setShown(_boyMc, true);
  }
  _showFlagLater();
}

void RoleInitStpe1View::onOK(rt::Event&) {
  // The choice travels as event data; showNextStep reads it back under the same key.
  CEventBus::sharedBus()->dispatchEventWith(RoleInitMainView::STEP_VOER, false,
                                            rt::Value::object({{"gender", _selectGender}}));
}

// ---------------------------------------------------------------- RoleInitStep2View

RoleInitStep2View::RoleInitStep2View(std::shared_ptr<fl::MovieClip> ui)
    : VFlashNode(""), _ui(ui ? std::move(ui) : std::make_shared<fl::MovieClip>()) {
  addChild(_ui);
  // Held weakly, since the module owns the main view and that view owns this step: a strong
  // pointer back would keep all of them alive. If the cast fails, the buttons that need the module
  // do nothing.
  _controller = std::dynamic_pointer_cast<CModuleRoleInit>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleRoleInit"));
  _nameTxt = child<fl::TextField>(_ui, "nameTxt");
  _signatureTxt = child<fl::TextField>(_ui, "signatureTxt");
  _codeTxt = child<fl::TextField>(_ui, "codeTxt");
  _tipTxt = child<fl::TextField>(_ui, "tipTxt");
  _completeBtn = child<fl::DisplayObject>(_ui, "startBtn");
  _closeBtn = child<fl::DisplayObject>(_ui, "closeBtn");
  _randomBtn = child<fl::DisplayObject>(_ui, "randomNameBtn");
  _headMC = child<fl::MovieClip>(_ui, "headMC");
  _codeKuang = child<fl::DisplayObject>(_ui, "yqmKuang");
  for (const auto& tf : {_nameTxt, _signatureTxt, _codeTxt, _tipTxt})
    if (tf) CFontUtils::setEmbeddedFonts(tf);
  // The player may type a name of their own over the offered one.
  if (_nameTxt) _nameTxt->setType("input");
  if (_signatureTxt) _signatureTxt->setText(textOf("ROLE_INIT_6"));
  // This text is the field's prompt: focus clears it, leaving the field empty brings it back, and
  // onCompleteButtonClick turns it into an empty code.
  if (_codeTxt) _codeTxt->setText(textOf("ROLE_INIT_2"));
  setShown(_tipTxt, false);
  // The hidden field keeps its prompt, so the final request then carries an empty code.
  if (!BreakFruitManager::isValid) {
    setShown(_codeTxt, false);
    setShown(_codeKuang, false);
  }
  listen(_randomBtn, fl::MouseEvent::CLICK, rt::EventListener::bind(this, &RoleInitStep2View::onRandomClick));
  listen(_completeBtn, fl::MouseEvent::CLICK,
         rt::EventListener::bind(this, &RoleInitStep2View::onCompleteButtonClick));
  listen(_closeBtn, fl::MouseEvent::CLICK, rt::EventListener::bind(this, &RoleInitStep2View::onCloseClick));
  listen(_signatureTxt, "focusIn", rt::EventListener::bind(this, &RoleInitStep2View::onSignatureFocusIn));
  listen(_signatureTxt, "focusOut", rt::EventListener::bind(this, &RoleInitStep2View::onSignatureFocusOut));
  listen(_codeTxt, "focusIn", rt::EventListener::bind(this, &RoleInitStep2View::onCodeFocusIn));
  listen(_codeTxt, "focusOut", rt::EventListener::bind(this, &RoleInitStep2View::onCodeFocusOut));
}

// Needs gender set beforehand, as showNextStep does. Each opening asks for a new name, so going
// back and choosing the other gender also changes the offer.
void RoleInitStep2View::show() {
  if (auto controller = _controller.lock()) controller->getRandomName(_nameTxt, gender);
  // Frames count from 1, so gender 0 stops at frame 1 and gender 1 at frame 2.
  if (_headMC) _headMC->gotoAndStop(gender + 1);
  setVisible(true);
}

void RoleInitStep2View::onSignatureFocusIn(rt::Event&) {
  if (_signatureTxt && _signatureTxt->text() == textOf("ROLE_INIT_1")) _signatureTxt->setText("");
}
void RoleInitStep2View::onSignatureFocusOut(rt::Event&) {
  if (_signatureTxt && _signatureTxt->text().empty()) _signatureTxt->setText(textOf("ROLE_INIT_3"));
}
void RoleInitStep2View::onCodeFocusIn(rt::Event&) {
  if (_codeTxt && _codeTxt->text() == textOf("ROLE_INIT_2")) _codeTxt->setText("");
}
void RoleInitStep2View::onCodeFocusOut(rt::Event&) {
  if (_codeTxt && _codeTxt->text().empty()) _codeTxt->setText(textOf("ROLE_INIT_2"));
}

void RoleInitStep2View::onRandomClick(rt::Event&) {
  if (auto controller = _controller.lock()) controller->getRandomName(_nameTxt, gender);
}

void RoleInitStep2View::onCloseClick(rt::Event&) {
  CEventBus::sharedBus()->dispatchEventWith(RoleInitMainView::STEP_PRE, false);
}

void RoleInitStep2View::onCompleteButtonClick(rt::Event&) {
  // Checked before the module is called, so a refused name raises no overlay and the fields stay
  // as typed.
  if (_nameTxt && static_cast<size_t>(_nameTxt->length()) > kMaxNameChars) {
    MessageBox::popWithData(textOf("ROLE_INIT_4"));
    return;
  }
  std::string name = _nameTxt ? _nameTxt->text() : std::string();
  std::string signature = _signatureTxt ? _signatureTxt->text() : std::string();
  if (signature == textOf("ROLE_INIT_5")) signature = textOf("ROLE_INIT_6");
  std::string code = _codeTxt ? _codeTxt->text() : std::string();
  // A field that still shows its prompt holds nothing typed; the prompt itself must not be sent as
  // a code.
  if (code == textOf("ROLE_INIT_2")) code.clear();
  if (auto controller = _controller.lock()) controller->completeInit(name, gender, signature, code);
}

// ---------------------------------------------------------------- RoleInitMainView

RoleInitMainView::RoleInitMainView(std::shared_ptr<fl::MovieClip> ui)
    : VFlashLayer(""), _ui(ui ? std::move(ui) : std::make_shared<fl::MovieClip>()) {
  addChild(_ui);
}

void RoleInitMainView::onInitialize() {
  VFlashLayer::onInitialize();
  // Art without this child gives null here, and the step view then makes itself an empty clip; the
  // same holds for the second step.
  _step1View = std::make_shared<RoleInitStpe1View>(_ui->getChild<fl::MovieClip>("init1"));
  _step2View = std::make_shared<RoleInitStep2View>(_ui->getChild<fl::MovieClip>("init2"));
  addChild(_step1View);
  addChild(_step2View);
  // Both steps start hidden; the callback of the scene push decides which one opens.
  _step1View->setVisible(false);
  _step2View->setVisible(false);
  std::weak_ptr<RoleInitMainView> me = std::static_pointer_cast<RoleInitMainView>(shared_from_this());
  // Bound weakly because the shared bus outlives this view, and kept in members because onDispose
  // needs the same listeners to take them off.
  _onNext = gpu::EventListener::bindWeak(me, &RoleInitMainView::showNextStep);
  _onPre = gpu::EventListener::bindWeak(me, &RoleInitMainView::showPreStep);
  CEventBus::sharedBus()->addEventListener(STEP_VOER, _onNext);
  CEventBus::sharedBus()->addEventListener(STEP_PRE, _onPre);
}

void RoleInitMainView::onDispose() {
  // Otherwise the bus would keep one more pair of listeners for each time the screen was opened.
  CEventBus::sharedBus()->removeEventListener(STEP_VOER, _onNext);
  CEventBus::sharedBus()->removeEventListener(STEP_PRE, _onPre);
  VFlashLayer::onDispose();
}

void RoleInitMainView::showStep1() {
  if (_step1View) _step1View->setVisible(true);
  if (_step2View) _step2View->setVisible(false);
}

void RoleInitMainView::showStep2() {
  if (_step1View) _step1View->setVisible(false);
  // Goes through show() and not just setVisible, because the name and the head must follow the
  // gender each time.
  if (_step2View) _step2View->show();
}

void RoleInitMainView::showNextStep(gpu::Event& e) {
  // Set before the step is shown: show() uses it at once for the name request and the head's
  // frame.
  if (_step2View) _step2View->gender = e.data().get("gender").toInt();
  showStep2();
}

// The first step was merely hidden, so its earlier choice is still marked when it returns.
void RoleInitMainView::showPreStep(gpu::Event&) { showStep1(); }

// ---------------------------------------------------------------- CModuleRoleInit

void CModuleRoleInit::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Has to come before _query, which captures the entry number to recognise its own reply.
  newEntry();
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_REG_END");
  _query();
}

void CModuleRoleInit::_query() {
  // Put up here and not in onEnter because a retry comes through this method too, after the
  // failure branch has taken the overlay down.
  CEngine::enterModule(kOverlay);
  std::weak_ptr<rt::Object> me = weak_from_this();
  unsigned entry = entryNumber();
  CRemoteCall::o()->request(_enterRequest, rt::Value::object(),
                            CRemoteCall::Action::guarded(me, [this, entry](const rt::Value& reply) {
                              // Drops the reply when the module was left, or left and entered
                              // again, while the request was out.
                              if (inEntry(entry) && isEnter()) onModuleRequestComplete(reply);
                            }));
}

void CModuleRoleInit::onModuleRequestComplete(const rt::Value& data) {
  if (succeeded(data)) {
    // A reply without this field counts as no role yet, the same as false.
    if (!data.get("inited").truthy()) {
      isCreateRole = true;
      std::weak_ptr<rt::Object> me = weak_from_this();
      unsigned entry = entryNumber();
      // The overlay stays up while the art loads; onComplete takes it down.
      CClass::loadSwf({"roleinit.swf"}, nullptr, [me, this, entry](const rt::ValueList&) {
        if (me.lock() && inEntry(entry) && isEnter()) onComplete();
      });
    } else {
      isCreateRole = false;
      CEngine::changeState(CModules::STATE_GAME_INIT);
    }
    return;
  }
  // The overlay would stay up for ever: take it down, say why, and ask again once confirmed.
  CToolLog::o()->warn(std::string("CModuleRoleInit: the role state query failed: ") +
                      (data.isObject() ? rt::JSON::stringify(data) : std::string("no object")));
  CEngine::exitModule(kOverlay);
  std::weak_ptr<rt::Object> me = weak_from_this();
  // The player may leave while the box is still up; the entry number keeps a late confirmation
  // from starting a query for a visit that is over.
  unsigned entry = entryNumber();
  MessageBox::popWithData(errorText(data), [me, this, entry] {
    if (me.lock() && inEntry(entry) && isEnter()) _query();
  });
}

void CModuleRoleInit::onComplete() {
  CEngine::enterModule("CModuleSound");
  CEngine::exitModule(kOverlay);
  // Left before the new scene is pushed, so the login scene is not buried under it when that
  // module takes it off.
  CEngine::exitModule("CModuleLogin");
  std::shared_ptr<fl::MovieClip> clip;
  if (auto cls = CClass::getClassDirect("vux.game.view.init.InitContainer", "roleinit.swf"))
    clip = cls->createAs<fl::MovieClip>();
  // Logged but not fatal: the main view makes itself an empty clip, and the scene is pushed all
  // the same.
  if (!clip) CToolLog::o()->error("CModuleRoleInit: the symbol vux.game.view.init.InitContainer is missing");
  _mainView = std::make_shared<RoleInitMainView>(clip);
  _mainScence = std::make_shared<VFlashLayerScene>();
  _mainScence->normalLayer()->addChild(_mainView);
  std::weak_ptr<RoleInitMainView> view = _mainView;
  // The screen opens on the second step, with the gender that view starts with; its close button
  // leads to the first step. The weak pointer keeps this callback from holding the view alive.
  VUXDirector::o()->pushScene(_mainScence, [view] {
    if (auto v = view.lock()) v->showStep2();
  });
}

void CModuleRoleInit::getRandomName(const std::shared_ptr<fl::TextField>& target, int gender) {
  // The screen may be gone by the time the name arrives, so the field is not kept alive for it.
  std::weak_ptr<fl::TextField> field = target;
  // What the field shows as the name is asked for: a reply that finds it changed since by anything but an
  // offered name (the player typed one while the reply was on its way) leaves the player's name.
  std::string asked = target ? target->text() : std::string();
  CRemoteCall::o()->request(
      "main.userAccountHandler.getRandomName", rt::Value::object({{"gender", gender}}),
      CRemoteCall::Action::guarded(weak_from_this(), [this, field, asked](const rt::Value& reply) {
        rt::Value name = reply.isObject() ? reply.get("name") : rt::Value();
        std::string text = str(name);
        if (text.empty()) {
          CToolLog::o()->warn("CModuleRoleInit: the random name reply has no name");
          return;
        }
        auto tf = field.lock();
        if (!tf) return;
        // If the field showed "Ann" when asked and still does, the new name replaces it; if the
        // player typed "Cy" since, "Cy" stays. The second test serves overlapping requests: after
        // two quick taps the first reply changes the field, and the second may still replace that
        // offered name.
        if (tf->text() != asked && tf->text() != _offeredName) {
          CToolLog::o()->info("CModuleRoleInit: an offered name came after the player typed one; "
                              "the typed name stays");
          return;
        }
        tf->setText(text);
        // Remembered so that a later reply can tell this name from a typed one.
        _offeredName = text;
      }));
}

void CModuleRoleInit::completeInit(const std::string& nickname, int gender, const std::string& signature,
                                   const std::string& code) {
  CEngine::enterModule(kOverlay);
  // The name and signature pass through the chat filter here, so callers hand them over as typed;
  // the code is sent unchanged.
  rt::Value msg = rt::Value::object({{"nickname", ChatUtil::filter(nickname)},
                                     {"gender", gender},
                                     {"signature", ChatUtil::filter(signature)},
                                     {"code", code}});
  CRemoteCall::o()->request(_completeInit, msg,
                            CRemoteCall::Action::guarded(weak_from_this(), [](const rt::Value& reply) {
                              // Taken down before the outcome is looked at, so neither the state
                              // change nor the message box has to deal with it.
                              CEngine::exitModule(kOverlay);
                              if (succeeded(reply)) {
                                CEngine::changeState(CModules::STATE_GAME_INIT);
                                UmengameManager::Event("EVENT_REG_STARTGAME");
                                UmengameManager::Event("EVENT_TUTORIAL_REGCOMPLETE");
                              } else {
                                // The screen stays up with its fields as they were, so the player
                                // can correct them and press the button again.
                                MessageBox::popWithData(errorText(reply));
                              }
                            }));
}

void CModuleRoleInit::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // Changes the entry number, so a query, an art load or a retry box from this visit can no longer
  // act.
  newEntry();
  CModuleBase::onExit(params);
  // No scene was built when the player already had a role, or when the module was left before the
  // art arrived.
  if (!_mainScence) return;
  auto scene = std::exchange(_mainScence, nullptr);
  std::weak_ptr<rt::Object> me = weak_from_this();
  // Shared by both ways out below: the view is let go once the scene is off, and the weak pointer
  // is checked first because the module may be gone by then.
  auto drop = [me, this] {
    if (me.lock()) _mainView = nullptr;
  };
  // A pop takes whatever scene is on top, so it is used just when that is this one; a covered
  // scene is removed by name.
  if (VUXDirector::o()->runningScene() == scene) {
    VUXDirector::o()->popScene(drop);
  } else {
    VUXDirector::o()->removeScene(scene, drop);
  }
}
