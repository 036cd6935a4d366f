/*
 * Plays a drama by chaining table lines through views that are built once and reused. showDrama
 * looks a line up, picks its view by type, fills it and shows it; the view's DIALOG_NEXT brings
 * control back to onDialogNext, which follows "nextid" or ends the drama. _currentDrama carries
 * the position between these calls, and _ended, once set, turns late events and calls into no-ops.
 */
#include "guide/DramaMainUI.h"

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "guide/DramaDialogView6.h"
#include "guide/DramasHelper.h"
#include "guide/DramaDialogViews.h"

DramaMainUI::DramaMainUI() : VFlashLayer("DramaMainUI") {
  _dramaDialogView1 = std::make_shared<DramaDialogView1>();
  _dramaDialogView2HeadLeft = std::make_shared<DramaDialogView2>("vux.game.view.drama.DramaType2");
  _dramaDialogView2HeadLeftNoShadow = std::make_shared<DramaDialogView2>("vux.game.view.drama.DramaType9");
  _dramaDialogView2HeadRight = std::make_shared<DramaDialogView2>("vux.game.view.drama.DramaType3");
  _dramaDialogView2HeadRightNoShadow = std::make_shared<DramaDialogView2>("vux.game.view.drama.DramaType10");
  _dramaDialogView3 = std::make_shared<DramaDialogView3>();
  _dramaDialogView4 = std::make_shared<DramaDialogView4>();
  _dramaDialogView5 = std::make_shared<DramaDialogView5>();
  addChild(_dramaDialogView1);
  for (const auto& v : {_dramaDialogView2HeadLeft, _dramaDialogView2HeadLeftNoShadow, _dramaDialogView2HeadRight,
                        _dramaDialogView2HeadRightNoShadow})
    addChild(v);
  addChild(_dramaDialogView3);
  addChild(_dramaDialogView4);
  addChild(_dramaDialogView5);
  CEventBus::sharedBus()->addEventListener(DramaEvents::DIALOG_NEXT, _onNext);
  _listening = true;
}

DramaMainUI::~DramaMainUI() { stopListening(); }

// The shared bus holds a listener bound to this object, so endDrama, onDispose and the destructor
// each come through here; the flag makes only the first call remove it.
void DramaMainUI::stopListening() {
  if (!_listening) return;
  _listening = false;
  CEventBus::sharedBus()->removeEventListener(DramaEvents::DIALOG_NEXT, _onNext);
}

std::shared_ptr<DramaDialogBase> DramaMainUI::viewFor(const rt::Value& type) const {
  // A type stored as a number selects no view: 3 ends the drama where "3" shows the title card.
  if (!type.isString()) return nullptr;
  const std::string t = type.toString();
  if (t == "0") return _dramaDialogView2HeadLeft;
  if (t == "1") return _dramaDialogView2HeadRight;
  if (t == "2") return _dramaDialogView4;
  if (t == "3") return _dramaDialogView1;
  if (t == "4") return _dramaDialogView3;
  if (t == "5") return _dramaDialogView5;
  if (t == "7") return _dramaDialogView2HeadLeftNoShadow;
  if (t == "8") return _dramaDialogView2HeadRightNoShadow;
  return nullptr;
}

void DramaMainUI::showDrama(const std::string& dramaIndex) {
  if (_ended) return;
  _currentDrama = DramasHelper::getDramaById(dramaIndex);
  std::shared_ptr<DramaDialogBase> view = _currentDrama.isObject() ? viewFor(_currentDrama.get("type")) : nullptr;
  if (!view) {
    CToolLog::o()->error("DramaMainUI: " +
                         (_currentDrama.isObject() ? "line " + dramaIndex + " has the type " +
                                                         rt::JSON::stringify(_currentDrama.get("type")) + ", which no view shows"
                                                   : "no line " + dramaIndex) +
                         "; the drama ends");
    // Held weakly, since the player may be disposed before the next turn of the loop.
    std::weak_ptr<DramaMainUI> weak = std::static_pointer_cast<DramaMainUI>(self());
    _badLineEnd = rt::TimerHandle::timeout(rt::Loop::Callback([weak] {
                                             if (auto me = weak.lock()) me->endDrama();
                                           }),
                                           0);
    return;
  }
  // Filled while still hidden, so the previous line's texts do not show.
  view->setInfo(_currentDrama);
  view->show();
}

void DramaMainUI::onDialogNext(gpu::Event&) {
  if (_ended || !_currentDrama.isObject()) return;
  rt::Value next = _currentDrama.get("nextid");
  // A missing or null "nextid" counts as "0" and ends the drama.
  const std::string id = next.isNullish() ? std::string("0") : next.toString();
  if (id != "0")
    showDrama(id);
  else
    endDrama();
}

void DramaMainUI::endDrama() {
  if (_ended) return;
  _ended = true;
  // Without this reference the player could be destroyed inside exitModule, while this method is
  // still running.
  auto keep = self();  // leaving the module disposes the player
  stopListening();
  for (const auto& v : {_dramaDialogView2HeadLeft, _dramaDialogView2HeadRight}) v->hide();
  _dramaDialogView4->hide();
  // Taken out before exitModule, because the disposal it causes runs onDispose, which clears
  // _onDialogEnd. The local copy can then be called once the module has been left, and may itself
  // start something new.
  auto callback = std::move(_onDialogEnd);
  _onDialogEnd = nullptr;
  CEngine::exitModule(MODULE);
  if (callback) callback();
}

void DramaMainUI::onDispose() {
  stopListening();
  // Setting _ended here makes a showDrama call after disposal do nothing; the end callback is
  // dropped, not called.
  _ended = true;
  _badLineEnd.cancel();
  _onDialogEnd = nullptr;
}
