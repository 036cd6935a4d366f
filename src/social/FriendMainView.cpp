#include "social/FriendMainView.h"

#include "fl/MovieClip.h"
#include "social/FriendFightDialogs.h"

namespace {
constexpr const char* kPanels[] = {FriendMainView::LIST_PANEL, FriendMainView::REQUEST_PANEL,
                                   FriendMainView::ADD_PANEL};
}

FriendMainView::FriendMainView(std::shared_ptr<fl::MovieClip> content) : VFlashLayer("CFriendView"),
                                                                          _content(std::move(content)) {
  if (!_content) return;
  addChild(_content);
  for (const char* name : kPanels)
    if (auto panel = _content->getChild<fl::DisplayObject>(name)) panel->setVisible(false);
}

void FriendMainView::_showOnly(const char* shown) {
  if (!_content) return;
  for (const char* name : kPanels)
    if (auto panel = _content->getChild<fl::DisplayObject>(name)) panel->setVisible(std::string(name) == shown);
}

void FriendMainView::showFriendList() { _showOnly(LIST_PANEL); }
void FriendMainView::showFriendRequest() { _showOnly(REQUEST_PANEL); }
void FriendMainView::showFriendAdd() { _showOnly(ADD_PANEL); }
void FriendMainView::showNewRequestFlag() { _newRequestFlag = true; }
void FriendMainView::hideNewRequestFlag() { _newRequestFlag = false; }

void FriendMainView::showFightWaitView(const std::shared_ptr<FriendItemBaseData>& record) {
  CXXXFightWait::inst()->show(record);
}

void FriendMainView::onDispose() {
  VFlashLayer::onDispose();
  _disposed = true;
}

std::string FriendMainView::shownPanel() const {
  if (!_content) return "";
  for (const char* name : kPanels)
    if (auto panel = _content->getChild<fl::DisplayObject>(name); panel && panel->visible()) return name;
  return "";
}
