// One line of the chat window's list: the line art ("vux.kestrove.chat.item" of "chat.swf") with the
// sender's head picture (0.6 scale, the lowest child, at the shown badge's place), the badge of the
// player's own line ("avatarMe") or another's ("avatar") with its VIP clip at frame viplevel + 1 (int,
// kept within the clip's frames) and golden frame, and the text: an own line right-anchored (left-aligned
// once wrapped, above 40 high), another's as its underlined nickname over "nickname：text". The shown
// field sits at y 20 - 14 x int(textHeight / 37). Texts are plain and capped; a head picture whose name
// is no content key is refused (logged) and the placeholder stays. A tap on another's badge, nickname or
// picture opens that player's profile when the line has a uid.
#pragma once

#include <memory>

#include "rt/Event.h"
#include "ui/CListItemRender.h"

class VFlashImageLoader;
namespace fl {
class MovieClip;
}

class ChatItemRenderer : public CListItemRender {
  KESTROVE_CLASS(ChatItemRenderer, CListItemRender, "kestrove.home")
 public:
  static constexpr const char* ITEM_SYMBOL = "vux.kestrove.chat.item";
  static constexpr size_t NICKNAME_MAX = 32;
  static constexpr size_t TEXT_MAX = 200;

  ChatItemRenderer();
  ~ChatItemRenderer() override;

  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }
  const std::shared_ptr<VFlashImageLoader>& imageLoader() const { return _imageLoader; }
  // Whether a line's message opens a profile: another's, with a uid that is not empty or zero.
  static bool opensProfile(const rt::Value& m);
  void _onNicknameClicked();

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void _init();

 private:
  void onTap(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _itemMC;
  std::shared_ptr<VFlashImageLoader> _imageLoader;
  bool _built = false;
};
