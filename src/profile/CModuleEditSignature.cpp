/*
 * Runs the signature editor from loading its art to announcing the new text. Entering the module
 * starts an asynchronous load, and its completion puts a SigEidtView on the scene's above layer.
 * OK sends the filtered text and starts a guard timer; whichever comes first, the reply or the
 * guard, leaves the module. Entry numbers drop a load that belongs to an earlier entry, and
 * _disposed drops a reply that arrives after the view has gone.
 */
#include "profile/CModuleEditSignature.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/ChatUtil.h"
#include "kernel/NetWorkCheckUtil.h"
#include "profile/ProfileRules.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

// ---- SigEidtView

SigEidtView::SigEidtView(std::shared_ptr<fl::MovieClip> mc, std::string sigString)
    : VFlashLayer("SigEidtView"), _contentMovieClip(std::move(mc)), _sigString(std::move(sigString)) {}

SigEidtView::~SigEidtView() { cancelGuard(); }

void SigEidtView::onInitialize() {
  if (!_contentMovieClip) return;
  addChild(_contentMovieClip);
  // The listeners below bind to this weak pointer, so the art and its buttons do not keep the view
  // alive.
  std::weak_ptr<SigEidtView> me = std::static_pointer_cast<SigEidtView>(shared_from_this());
  _inputText = _contentMovieClip->getChild<fl::TextField>("inputText");
  if (_inputText) {
    _inputText->setType("input");
    _inputText->setMaxChars(MAX_CHARS);
    _inputText->setVisible(true);
    CFontUtils::setEmbeddedFonts(_inputText, rt::Value(_sigString));
    _inputText->addEventListener("focusOut", rt::EventListener::bindWeak(me, &SigEidtView::onFocusOut), false, 0, true);
  }
  if (auto ok = _contentMovieClip->getChild<fl::DisplayObject>("okBtn"))
    ok->addEventListener("click", rt::EventListener::bindWeak(me, &SigEidtView::_onClickOKBtn), false, 0, true);
  if (auto cancel = _contentMovieClip->getChild<fl::DisplayObject>("cancelBtn"))
    cancel->addEventListener("click", rt::EventListener::bindWeak(me, &SigEidtView::_onClickcloseBtn), false, 0, true);
}

void SigEidtView::onDispose() {
  _disposed = true;
  cancelGuard();
}

// The flag is set when the field loses the focus, not while the player types; _onClickcloseBtn
// reads and clears it.
void SigEidtView::onFocusOut(rt::Event&) { _isEditing = true; }

void SigEidtView::cancelGuard() {
  // The id is zeroed as it is taken, so the repeated calls from onReply, onDispose and the
  // destructor clear the timer once.
  if (_getInfoTimeout) rt::clearTimeout(std::exchange(_getInfoTimeout, 0u));
}

void SigEidtView::_onClickOKBtn(rt::Event&) {
  // _sent is not reset, so one view sends at most one request; trying again takes a new entry with
  // a new view.
  if (_sent) return;
  _sent = true;
  // Without an input field in the art, the text the editor was opened with is sent.
  std::string typed = _inputText ? _inputText->text() : _sigString;
  if (_contentMovieClip) removeChild(_contentMovieClip);
  CEngine::enterModule(profile::OVERLAY);
  std::weak_ptr<SigEidtView> me = std::static_pointer_cast<SigEidtView>(shared_from_this());
  _getInfoTimeout = rt::setTimeout(
      [me] {
        if (auto self = me.lock()) self->onConnectTimeout();
      },
      GUARD_MS);
  // Held apart from the view, because the reply must take the overlay down even when the view no
  // longer exists. The exchange in the callback makes sure that this request leaves the overlay
  // only once.
  auto overlayUp = std::make_shared<bool>(true);
  CRemoteCall::o()->request(ROUTE, rt::Value::object({{"signature", ChatUtil::filter(typed)}}),
                            CRemoteCall::Action([me, typed, overlayUp](const rt::Value& reply) {
                              if (std::exchange(*overlayUp, false)) CEngine::exitModule(profile::OVERLAY);
                              if (auto self = me.lock()) self->onReply(typed, reply);
                            }));
}

void SigEidtView::onReply(const std::string& typed, const rt::Value& reply) {
  // Cancelled before the _disposed test and before leaving, so the guard cannot close the module a
  // second time after an answer.
  cancelGuard();
  if (_disposed) return;  // the editor was left meanwhile
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    CToolLog::o()->warn("SigEidtView: the signature was refused: " + rt::JSON::stringify(reply));
    CEngine::exitModule(CModuleEditSignature::NAME);
    // The signature shown stays the old one; without the server's text, the general failure text.
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  CEventBus::sharedBus()->dispatchEventWith("KUserSignatureUpdate", false, rt::Value(typed));
  CEngine::exitModule(CModuleEditSignature::NAME);
}

void SigEidtView::onConnectTimeout() {
  // The timer has fired, so its id is forgotten first; the cancelGuard that runs on disposal then
  // finds 0 and does nothing.
  _getInfoTimeout = 0;
  CToolLog::o()->warn("SigEidtView: no answer to the signature in time; the editor closes");
  CEngine::exitModule(CModuleEditSignature::NAME);
}

void SigEidtView::_onClickcloseBtn(rt::Event&) {
  if (_isEditing) {
    _isEditing = false;
    return;
  }
  CEngine::exitModule(CModuleEditSignature::NAME);
}

// ---- CModuleEditSignature

CModuleEditSignature::CModuleEditSignature() : CModuleBase(NAME) {}
CModuleEditSignature::~CModuleEditSignature() = default;

void CModuleEditSignature::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // A load still under way from an earlier entry carries the old number and is turned away in
  // _loadUIComplete.
  newEntry();
  unsigned entry = entryNumber();
  // Entering again without leaving would otherwise leave the earlier view on the layer under the
  // new one.
  if (auto old = std::exchange(_view, nullptr)) old->removeFromParent(true);
  _inputString = profile::textOf(params);
  std::weak_ptr<CModuleEditSignature> me = std::static_pointer_cast<CModuleEditSignature>(shared_from_this());
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [me, entry](const rt::ValueList& args) {
    if (auto self = me.lock()) self->_loadUIComplete(entry, args.empty() ? rt::Value() : args[0]);
  });
}

void CModuleEditSignature::_loadUIComplete(unsigned entry, const rt::Value& cls) {
  if (!inEntry(entry)) return;
  // The callback's value only tells whether the load succeeded; the class itself is then fetched
  // by symbol and library.
  auto klass = cls.isNullish() ? nullptr : CClass::getClassDirect(SYMBOL, LIBRARY);
  auto mc = klass ? klass->createAs<fl::MovieClip>() : nullptr;
  // The running display-list scene's above layer: a plain scene's, or a combined scene's display-list half.
  auto scene = VUXDirector::o()->currentFlashScene();
  if (!mc || !scene || !scene->aboveLayer()) {
    CToolLog::o()->error(std::string("CModuleEditSignature: no ") + SYMBOL + " in " + LIBRARY +
                         " or no display-list scene; no editor");
    return;
  }
  _view = std::make_shared<SigEidtView>(mc, _inputString);
  scene->aboveLayer()->addChild(_view);
}

void CModuleEditSignature::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  // Renewed on leaving too, so a load that finishes after the exit puts no editor on the stage.
  newEntry();
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
}
