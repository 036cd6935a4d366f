/*
 * Draws one chat record into line art that is built once and then refilled. Both onInitialize and
 * refreshData go through _init, so the art exists whichever comes first. refreshData then reads
 * _data and sets picture, badge, VIP parts and text in turn, switching parts on and off explicitly
 * because an earlier record may have left them otherwise. Taps end in _onNicknameClicked, which
 * asks opensProfile about the record held at that moment.
 */
#include "home/ChatItemRenderer.h"

#include <algorithm>
#include <string>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "home/CModuleChat.h"
#include "home/ChatText.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"

namespace {

// A line field as text: a text as it is, a number written out, anything else empty.
std::string lineField(const rt::Value& m, const char* key) {
  if (!m.isObject()) return "";
  const rt::Value v = m[key];
  if (v.isString()) return v.asString();
  if (v.isNumber()) return v.toString();
  return "";
}

constexpr double kLineBand = 37;
constexpr double kLineTop = 20;
constexpr double kLineStep = 14;
constexpr double kWrappedHeight = 40;

}  // namespace

ChatItemRenderer::ChatItemRenderer() = default;
ChatItemRenderer::~ChatItemRenderer() = default;

void ChatItemRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

void ChatItemRenderer::_init() {
  // Runs once: a second pass would add a second set of children and listeners.
  if (_built) return;
  _built = true;
  if (auto cls = CClass::getClassDirect(ITEM_SYMBOL, CModuleChat::LIBRARY))
    _itemMC = cls->createAs<fl::MovieClip>();
  if (!_itemMC) {
    CToolLog::o()->error(std::string("chat line: no symbol ") + ITEM_SYMBOL + " in " + CModuleChat::LIBRARY);
    // An empty clip stands in, so refreshData can dereference _itemMC; its child lookups then find
    // nothing and the null checks skip those steps.
    _itemMC = std::make_shared<fl::MovieClip>();
  }
  addChild(_itemMC);
  _imageLoader = std::make_shared<VFlashImageLoader>();
  _imageLoader->setScaleX(0.6);
  _imageLoader->setScaleY(0.6);
  // Index 0 puts the picture beneath the line art, so the badge draws over it.
  addChildAt(_imageLoader, 0);
  auto tap = rt::EventListener::bind(this, &ChatItemRenderer::onTap);
  // avatarMe gets no listener, but the picture serves both sides, so opensProfile must still turn
  // away the player's own lines.
  for (const char* name : {"avatar", "nickname"})
    if (auto part = _itemMC->getChildByName(name)) part->addEventListener(fl::MouseEvent::CLICK, tap);
  _imageLoader->addEventListener(fl::MouseEvent::CLICK, tap);
}

void ChatItemRenderer::onTap(rt::Event&) { _onNicknameClicked(); }

void ChatItemRenderer::onDispose() {
  CListItemRender::onDispose();
  if (!_itemMC) return;
  auto tap = rt::EventListener::bind(this, &ChatItemRenderer::onTap);
  for (const char* name : {"avatar", "nickname"})
    if (auto part = _itemMC->getChildByName(name)) part->removeEventListener(fl::MouseEvent::CLICK, tap);
  if (_imageLoader) _imageLoader->removeEventListener(fl::MouseEvent::CLICK, tap);
}

bool ChatItemRenderer::opensProfile(const rt::Value& m) {
  // Only the exact text "other" passes; refreshData draws anything but "me" as another's line, so
  // a record with some other sender mark shows a nickname that opens nothing.
  if (!m.isObject() || lineField(m, "from") != "other" || !m.has("uid")) return false;
  const rt::Value uid = m["uid"];
  if (uid.isNullish()) return false;
  // A uid may come as text or as a number; "", "0" and 0 open nothing.
  if (uid.isString()) return !uid.asString().empty() && uid.asString() != "0";
  if (uid.isNumber()) return uid.toNumber() != 0;
  return false;
}

void ChatItemRenderer::_onNicknameClicked() {
  if (!opensProfile(_data)) return;
  CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", _data["uid"]}}));
}

void ChatItemRenderer::refreshData() {
  _init();
  const rt::Value& m = _data;
  auto& art = *_itemMC;
  // 1. The head picture, by a content key only; a line without one (also a recycled line) shows none.
  const std::string headpic = lineField(m, "headpic");
  const bool picture =
      !headpic.empty() && FPathUtils::isValidKey(CApplicationConfig::o()->RESOURCE_PATH_MEDIA + headpic);
  if (picture) {
    _imageLoader->setImageSource(headpic);
  } else if (!headpic.empty()) {
    CToolLog::o()->warn("chat line: a head picture that is no content key is refused: " +
                        chattext::cap(headpic, TEXT_MAX, "chat line: headpic"));
  }
  // The loader keeps its former source when the picture is missing or refused, so hiding it is
  // what stops a reused line from showing the previous sender's picture.
  _imageLoader->setVisible(picture);
  // 2. The badge of the sender's side.
  const bool mine = lineField(m, "from") == "me";
  auto avatar = art.getChild<fl::DisplayObjectContainer>("avatar");
  auto avatarMe = art.getChild<fl::DisplayObjectContainer>("avatarMe");
  if (avatar) avatar->setVisible(!mine);
  if (avatarMe) avatarMe->setVisible(mine);
  auto badge = mine ? avatarMe : avatar;
  // 3. VIP: the level as an int, its frame kept within the clip.
  if (badge) {
    auto vipMC = badge->getChild<fl::MovieClip>("vipMC");
    auto vipframe = badge->getChildByName("vipframe");
    if (m.isObject() && m.has("viplevel")) {
      const int level = m["viplevel"].toInt();
      if (vipMC) {
        // Frames count from 1, so level 3 goes to frame 4; in a clip of 10 frames level 12 stops
        // at 10 and level -1 at 1, both logged. The inner max keeps the range valid for a clip
        // that reports no frames, since std::clamp needs an upper bound not below the lower.
        const int frame = std::clamp(level + 1, 1, std::max(1, vipMC->totalFrames()));
        if (frame != level + 1)
          CToolLog::o()->warn("chat line: VIP level " + std::to_string(level) + " out of the badge's frames");
        vipMC->gotoAndStop(rt::Value(frame));
        vipMC->setVisible(true);
      }
      if (vipframe) vipframe->setVisible(VipDataManager::hasUserGodenFrame(uint32_t(std::max(0, level))));
    } else {
      if (vipMC) vipMC->setVisible(false);
      if (vipframe) vipframe->setVisible(false);
    }
    // 4. The head picture on the badge.
    _imageLoader->setX(badge->x());
    _imageLoader->setY(badge->y());
  }
  auto nickname = art.getChild<fl::TextField>("nickname");
  auto messageTxt = art.getChild<fl::TextField>("messageTxt");
  auto messageMeTxt = art.getChild<fl::TextField>("messageMeTxt");
  const std::string text = chattext::cap(lineField(m, "msgTxt"), TEXT_MAX, "chat line: msgTxt");
  std::shared_ptr<fl::TextField> shown;
  if (mine) {
    // 5. The player's own text, right-anchored; left-aligned once it wraps.
    if (messageMeTxt) {
      messageMeTxt->setText(text);
      messageMeTxt->setAutoSize("right");
      fl::TextFormat format = messageMeTxt->defaultTextFormat();
      // The height is read only after text and auto-size are set, as it depends on them: 40 stays
      // right-aligned, 41 turns left.
      format.align = messageMeTxt->height() > kWrappedHeight ? "left" : "right";
      messageMeTxt->setDefaultTextFormat(format);
      CFontUtils::setEmbeddedFonts(messageMeTxt, rt::Value(text));
      messageMeTxt->setVisible(true);
      shown = messageMeTxt;
    }
    if (messageTxt) messageTxt->setVisible(false);
    if (nickname) nickname->setVisible(false);
  } else {
    // 6. Another's: the underlined nickname over "nickname：text".
    const std::string nick = chattext::cap(lineField(m, "nickname"), NICKNAME_MAX, "chat line: nickname");
    if (nickname) {
      fl::TextFormat format = nickname->defaultTextFormat();
      format.underline = true;
      nickname->setDefaultTextFormat(format);
      // The nickname reaches the field only through this call; setTextFormat follows because it
      // formats the characters already there.
      CFontUtils::setEmbeddedFonts(nickname, rt::Value(nick));
      nickname->setTextFormat(format, -1, -1);
      nickname->setVisible(true);
    }
    if (messageTxt) {
      messageTxt->setText(nick + "：" + text);
      messageTxt->setAutoSize("left");
      CFontUtils::setEmbeddedFonts(messageTxt, rt::Value(nick + "：" + text));
      messageTxt->setVisible(true);
      shown = messageTxt;
    }
    if (messageMeTxt) messageMeTxt->setVisible(false);
  }
  // 7. One line at 20, each further band of 37 high 14 higher.
  if (shown) {
    // The cast drops the fraction, so the field moves up in whole steps: a text 50 high gives
    // int(50 / 37) = 1 and y = 20 - 14 = 6, one 80 high gives 2 and y = -8. The nickname takes the
    // same y to stay over the start of the message.
    const double y = kLineTop - kLineStep * static_cast<int>(shown->textHeight() / kLineBand);
    shown->setY(y);
    if (nickname) nickname->setY(y);
  }
}
