/*
 * Builds the three friend panels on named parts of the container art and switches between them.
 * Two sources drive the switching: the panels' own close events and events on the shared bus, both
 * attached in onInitialize and ending in the show methods or in leaving the module. The bus does
 * not belong to this screen, so onDispose has to take the bus listeners off again.
 */
#include "social/FriendMainView.h"

#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "social/CModuleFriend.h"
#include "social/FriendFightDialogs.h"
#include "social/FriendPanels.h"
#include "social/FriendViews.h"

namespace {
// Missing art gives null, and the panel is built all the same; the methods below can therefore use
// the three panel pointers without testing them.
std::shared_ptr<fl::MovieClip> panelArt(const std::shared_ptr<fl::MovieClip>& ui, const char* name) {
  return ui ? ui->getChild<fl::MovieClip>(name) : nullptr;
}
}  // namespace

FriendMainView::FriendMainView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer("CFriendView"), _ui(std::move(content)) {
  if (_ui) addChild(_ui);
  _friendListView = std::make_shared<FriendListView>(panelArt(_ui, LIST_PANEL));
  _friendRequestView = std::make_shared<FriendRequestView>(panelArt(_ui, REQUEST_PANEL));
  _friendAddView = std::make_shared<FriendAddView>(panelArt(_ui, ADD_PANEL));
  // The casts give the braced list one element type, which the loop needs because the panels are
  // of three different classes.
  for (const auto& panel : {std::static_pointer_cast<FriendBaseView>(_friendListView),
                            std::static_pointer_cast<FriendBaseView>(_friendRequestView),
                            std::static_pointer_cast<FriendBaseView>(_friendAddView)})
    addChild(panel);
}

void FriendMainView::onInitialize() {
  VFlashLayer::onInitialize();
  std::weak_ptr<FriendMainView> me = std::static_pointer_cast<FriendMainView>(shared_from_this());
  _friendListView->addEventListener(
      FriendBaseView::PANEL_CLOSE, rt::EventListener::guarded(me, [](rt::Event&) { CEngine::exitModule(CModuleFriend::NAME); }),
      false, 0, true);
  _friendRequestView->addEventListener(FriendBaseView::PANEL_CLOSE, rt::EventListener::guarded(me, [me](rt::Event&) {
                                         // The locked pointer is used untested here and in the
                                         // handlers below; they rely on guarded running them just
                                         // while the view given as me is alive.
                                         auto self = me.lock();
                                         self->_friendRequestView->hide();
                                         self->showFriendList();
                                       }),
                                       false, 0, true);
  _friendAddView->addEventListener(FriendBaseView::PANEL_CLOSE, rt::EventListener::guarded(me, [me](rt::Event&) {
                                     auto self = me.lock();
                                     auto module = CModuleFriend::registered();
                                     // Read when the panel closes, not when the screen was built.
                                     // With {showAddFriendView: true} the search was the whole
                                     // visit, so closing it leaves the module; otherwise the list
                                     // comes back.
                                     rt::Value params = module ? module->enterParam() : rt::Value();
                                     if (params.isObject() && params.get("showAddFriendView").truthy()) {
                                       CEngine::exitModule(CModuleFriend::NAME);
                                       return;
                                     }
                                     self->_friendAddView->hide();
                                     self->showFriendList();
                                   }),
                                   false, 0, true);
  // Bus listeners are of the gpu event type, unlike the panels' rt ones, and are kept in members
  // because removal needs the same objects.
  _onBusClose = gpu::EventListener::guarded(me, [me](gpu::Event&) { me.lock()->showFriendList(); });
  _onBusRequest = gpu::EventListener::guarded(me, [me](gpu::Event&) { me.lock()->showFriendRequest(); });
  _onBusAdd = gpu::EventListener::guarded(me, [me](gpu::Event&) { me.lock()->showFriendAdd(); });
  auto bus = CEventBus::sharedBus();
  bus->addEventListener(FriendBaseView::PANEL_CLOSE, _onBusClose);
  bus->addEventListener(SHOW_FREIND_REQUEST, _onBusRequest);
  bus->addEventListener(SHOW_FREIND_ADD, _onBusAdd);
}

void FriendMainView::onDispose() {
  auto bus = CEventBus::sharedBus();
  // The exchange empties the member as the listener is removed, so a repeated dispose finds
  // nothing left to take off.
  if (_onBusClose) bus->removeEventListener(FriendBaseView::PANEL_CLOSE, std::exchange(_onBusClose, nullptr));
  if (_onBusRequest) bus->removeEventListener(SHOW_FREIND_REQUEST, std::exchange(_onBusRequest, nullptr));
  if (_onBusAdd) bus->removeEventListener(SHOW_FREIND_ADD, std::exchange(_onBusAdd, nullptr));
  VFlashLayer::onDispose();
  _disposed = true;
}

// Hides no other panel, unlike the two methods below; the close handlers of the request and search
// panels hide their own panel before calling it.
void FriendMainView::showFriendList() { _friendListView->show(); }

void FriendMainView::showFriendRequest() {
  _friendListView->hide();
  _friendAddView->hide();
  _friendRequestView->show();
}

void FriendMainView::showFriendAdd() {
  _friendListView->hide();
  _friendRequestView->hide();
  _friendAddView->show();
}

void FriendMainView::showNewRequestFlag() { _friendListView->showNewRequestMc(); }
void FriendMainView::hideNewRequestFlag() { _friendListView->hideNewRequestMc(); }

void FriendMainView::showFightWaitView(const std::shared_ptr<FriendItemBaseData>& record) {
  // The waiting dialog belongs to the game's single manager and not to this screen, so it is no
  // child of this view.
  CXXXFightWait::inst()->enter(record);
}

std::string FriendMainView::shownPanel() const {
  // The first visible panel in this order is reported: if the list and the requests were both
  // visible, the answer would be the list's name.
  if (_friendListView->visible()) return LIST_PANEL;
  if (_friendRequestView->visible()) return REQUEST_PANEL;
  if (_friendAddView->visible()) return ADD_PANEL;
  return "";
}
