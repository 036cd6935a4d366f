/*
 * Runs the mailbox as a chain of asynchronous steps: load the art, build the view, push its scene,
 * then fetch the mails or hand over to the writer. Each entry and each exit takes a new entry
 * number, and the callbacks carry the number they started with, so a late one does not touch the
 * state of a newer entry. The module is held weakly throughout.
 */
#include "social/CModuleMail.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "social/MailController.h"
#include "social/MailMainView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kMailLoading = "CModuleNetworkLoading";
}  // namespace

const std::vector<std::string>& CModuleMail::libraries() {
  static const std::vector<std::string> libs = {"mail.swf", "friendItemBase.swf"};
  return libs;
}

std::weak_ptr<CModuleMail> CModuleMail::weakSelf() { return std::static_pointer_cast<CModuleMail>(shared_from_this()); }

void CModuleMail::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  unsigned entry = entryNumber();
  // No parameters give "*", an object without a route or a non-object gives ""; both lead to the
  // list, since only "write" is compared.
  std::string route = "*";
  if (!params.isNullish()) {
    rt::Value r = params.isObject() ? params.get("route") : rt::Value();
    route = r.isNullish() ? "" : r.toString();
  }
  CEngine::enterModule(kMailLoading);
  auto me = weakSelf();
  CClass::loadSwf(libraries(), nullptr, [me, entry, route, params](const rt::ValueList&) {
    if (auto self = me.lock()) self->onUILoaded(entry, route, params);
  });
}

void CModuleMail::onUILoaded(unsigned entry, const std::string& route, const rt::Value& params) {
  if (!inEntry(entry)) {
    CEngine::exitModule(kMailLoading);
    return;
  }
  auto cls = CClass::getClassDirect(MailMainView::SYMBOL, "mail.swf");
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) {
    CToolLog::o()->error("CModuleMail: no symbol vux.game.view.mail.MailContainer in mail.swf; no mailbox");
    CEngine::exitModule(kMailLoading);
    // No scene exists yet on a first entry, so onExit then returns without removing one.
    CEngine::exitModule(NAME);
    return;
  }
  auto view = std::make_shared<MailMainView>(art);
  _mailView = view;
  bool write = route == "write";
  if (write) {
    // The view owns this callback; a strong pointer here would keep the view alive through itself.
    std::weak_ptr<MailMainView> weakView = view;
    view->afterInit = [weakView](const rt::Value& param) {
      CEngine::exitModule(kMailLoading);
      if (auto v = weakView.lock()) v->setRecieverInfo(param);
    };
    view->afterParma = params;
  }
  _mailScence = std::make_shared<VFlashLayerScene>();
  _mailScence->normalLayer()->addChild(view);
  auto me = weakSelf();
  VUXDirector::o()->pushScene(
      _mailScence,
      [me, entry, write] {
        auto self = me.lock();
        if (write || !self || !self->inEntry(entry)) return;
        MailController::inst().getAllMails([me, entry](const rt::Value&) {
          // Comes before the entry check, so the overlay also closes when the mailbox was left
          // during the fetch.
          CEngine::exitModule(kMailLoading);
          auto self = me.lock();
          if (!self || !self->inEntry(entry) || !self->_mailView) return;
          self->_mailView->showMailList();
        });
      },
      true);
}

void CModuleMail::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  // Taken before the removal: if the mailbox is entered again before done runs, the numbers differ
  // and the new view and scene stay.
  newEntry();
  unsigned entry = entryNumber();
  auto scene = _mailScence;
  if (!scene) return;
  auto me = weakSelf();
  auto done = [me, entry] {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) return;
    self->_mailView = nullptr;
    self->_mailScence = nullptr;
  };
  // Only this entry's own scene goes (popped when it runs), also when another was pushed over it.
  VUXDirector::o()->removeScene(scene, done);
}
