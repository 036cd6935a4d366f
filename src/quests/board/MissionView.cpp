/*
 * Runs the missions tab: onInitialize arranges the strip once, from what is unlocked and on offer,
 * and openTab then leads to every tab, the first one as well as clicked ones. It clears the badge,
 * removes old content, moves the focus and builds the new content at once or, for tabs 1 and 2,
 * when fetch gets its reply. Two countings meet here: tab numbers 1 to 5 name the clips of the
 * art, while _prevIndex, _tabButtons and _tabCovers use list positions, which are the tab number
 * minus 1 plus _spOffset.
 */
#include "board/MissionView.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "assets/VFlashImageLoader.h"
#include "assets/VFlashImagePreload.h"
#include "board/BoardView.h"
#include "common/BreakFruitManager.h"
#include "common/CommentBox.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/ManufacturerUtils.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/CardFaces.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "share/WeChatManager.h"

namespace {

constexpr const char* kMissionOverlay = "CModuleNetworkLoading";
constexpr const char* kMissionLibrary = "board.swf";
constexpr const char* kTabGuides[] = {"", "gnewevent_mission_invite", "gnewevent_mission_share",
                                      "gnewevent_mission_diamond", "gnewevent_mission_comment"};
constexpr double kStageWidth = 960;

// The runtime's uint(): the number modulo 2^32 (0 for what is no finite number).
uint32_t missionUint(const rt::Value& v) {
  double d = v.toNumber();
  if (!std::isfinite(d)) return 0;
  // fmod keeps the sign, and converting a negative double to an unsigned type is undefined, so a
  // negative remainder is first lifted by 2^32: -1 becomes 4294967295. In the other direction
  // 4294967301 wraps to 5.
  d = std::fmod(std::trunc(d), 4294967296.0);
  if (d < 0) d += 4294967296.0;
  return static_cast<uint32_t>(d);
}

void missionClick() {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
}

void missionText(const std::shared_ptr<fl::TextField>& field, const std::string& text,
                 const char* autoSize = nullptr) {
  if (!field) return;
  if (autoSize) field->setAutoSize(autoSize);
  CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

rt::Value productValues(const std::string& code) {
  return rt::Value::object({{"value1", code}, {"productName", CApplicationConfig::o()->productName()}});
}

}  // namespace

MissionView::MissionView() : VFlashLayer("MissionView") {}
MissionView::~MissionView() = default;

// Remainders come lowest digit first, so each goes in at the front: 36 gives "0", then "10". The
// do loop runs once even for 0, which gives "0" and not an empty string.
std::string MissionView::base36(uint64_t value) {
  static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % 36]);
    value /= 36;
  } while (value);
  return out;
}

std::string MissionView::inviteCode(const rt::Value& uid) {
  // The sum is made in 64 bits because a large uid plus the offset passes 2^32. A uid of 0, or one
  // that is no finite number, gives "I4ZUO"; 1 gives "I4ZUP".
  return base36(static_cast<uint64_t>(missionUint(uid)) + INVITE_OFFSET);
}

std::string MissionView::bookTitleMarks(const std::string& text) {
  std::string out = text;
  size_t first = out.find('#');
  if (first == std::string::npos) return out;
  out.replace(first, 1, "《");
  // The mark takes more than one byte where "#" took one, so the search resumes behind the whole
  // mark. "#A# #B#" becomes "《A》 #B#"; a lone "#" gets just the opening mark.
  size_t second = out.find('#', first + std::string("《").size());
  if (second != std::string::npos) out.replace(second, 1, "》");
  return out;
}

std::shared_ptr<fl::DisplayObject> MissionView::part(const char* kind, int n) const {
  return _tabMC ? _tabMC->getChild<fl::DisplayObject>(kind + std::to_string(n)) : nullptr;
}

// Copies the position target has at this moment and leaves target where it is, so in a chain of
// moves a tab's place must be taken before that tab moves itself.
void MissionView::moveTab(int n, int target) {
  for (const char* kind : {"tabButton", "tabCover", "iconNew"}) {
    auto from = part(kind, n), to = part(kind, target);
    if (!from || !to) continue;
    from->setX(to->x());
    from->setY(to->y());
  }
}

void MissionView::onInitialize() {
  VFlashLayer::onInitialize();
  auto cls = CClass::getClassDirect("board.mission.tab", kMissionLibrary);
  _tabMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_tabMC) {
    CToolLog::o()->error("MissionView: no symbol board.mission.tab in board.swf; no missions shown");
    return;
  }
  addChild(_tabMC);
  std::weak_ptr<MissionView> me = std::static_pointer_cast<MissionView>(shared_from_this());
  for (int n = 1; n <= 5; ++n) {
    if (auto button = part("tabButton", n))
      button->addEventListener("click", rt::EventListener::bindWeak(me, &MissionView::onTabClick), false, 0,
                               true);
    if (auto badge = std::dynamic_pointer_cast<fl::InteractiveObject>(part("iconNew", n)))
      badge->setMouseEnabled(false);
  }
  // The strip's starting state (the sample art cannot draw a child hidden): buttons 3 to 5 and badge 4.
  for (int n = 3; n <= 5; ++n)
    if (auto b = part("tabButton", n)) b->setVisible(false);
  if (auto b = part("iconNew", 4)) b->setVisible(false);
  for (int n = 1; n <= 5; ++n)
    if (auto c = part("tabCover", n)) c->setVisible(false);
  const bool valid = BreakFruitManager::isValid;
  if (valid) {
    if (auto b = part("tabButton", 5)) b->setVisible(true);
    if (auto b = part("tabButton", 3)) b->setVisible(true);
    moveTab(5, 4);
  }
  GuideService* guides = GuideService::inst();
  auto badge = [this](int n, bool shown) {
    if (auto b = part("iconNew", n)) b->setVisible(shown);
  };
  badge(1, false);
  badge(4, false);
  badge(2, !guides->isGuide(kTabGuides[1], 1));
  badge(3, valid && !guides->isGuide(kTabGuides[2], 1));
  badge(5, valid && !guides->isGuide(kTabGuides[4], 1));

  ButtonService* buttons = ButtonService::inst();
  const bool anyHall = buttons->freeFightUnlocked() || buttons->ladderFightUnlocked();
  int first = 1;
  if (!anyHall) {
    // The lists now start at tab 2, so tab 2 gets position 1 - 1 = 0 and tab 5 gets position 3.
    _spOffset = -1;
    if (auto b = part("tabButton", 1)) b->setVisible(false);
    if (valid) {
      // The order matters: 5 takes 3's place before 3 leaves it, then 3 takes 2's and 2 takes 1's.
      // Moving 2 first would send 3 to 1's place as well.
      moveTab(5, 3);
      moveTab(3, 2);
    }
    moveTab(2, 1);
    first = 2;
  }
  for (int n = first; n <= 5; ++n) {
    // A missing clip goes in as null, which keeps the positions of those after it right; focus
    // tests for it.
    _tabButtons.push_back(part("tabButton", n));
    _tabCovers.push_back(part("tabCover", n));
  }
  if (ManufacturerUtils::getManufacturerType() == ManufacturerUtils::TYPE_ANDROID) {
    // The badge goes with the button: left visible, badge 5 could not be cleared by a click and
    // would hold up checkAllNewIconDone.
    badge(5, false);
    if (auto b = part("tabButton", 5)) b->setVisible(false);
  }
  openTab(first, false);
}

void MissionView::onTabClick(rt::Event& e) {
  for (int n = 1; n <= 5; ++n) {
    auto button = part("tabButton", n);
    if (button && button.get() == e.currentTarget()) {
      openTab(n, true);
      return;
    }
  }
}

void MissionView::openTab(int n, bool byClick) {
  if (n < 1 || n > 5 || !_tabMC) return;
  const int constant = n - 1;
  // Turns the list position back into the TABn_INDEX constant that _removeView expects: position 0
  // with offset -1 is 1, TAB2_INDEX. It must be read before focus changes _prevIndex.
  const int current = static_cast<int>(_prevIndex) - _spOffset;
  if (n <= 2) {
    if (byClick) _removeView(current);
    if (n == 2) clearBadge(2);
  } else {
    clearBadge(n);
    _removeView(current);
  }
  // With tab 1 left out, n = 1 gives 0 - 1 = -1, which as unsigned would become a huge position
  // and be stored in _prevIndex.
  if (constant + _spOffset < 0) return;
  focus(static_cast<unsigned>(constant + _spOffset));
  switch (n) {
    case 1:
    case 2:
      fetch(n);
      break;
    case 3:
      buildShare();
      break;
    case 4:
      buildYoumi();
      break;
    default:
      buildComment();
      break;
  }
}

void MissionView::clearBadge(int n) {
  auto b = part("iconNew", n);
  // A hidden badge ends the call, so opening the tab again does not move the guide on a second
  // time. Below, the badge is hidden before checkAllNewIconDone, which looks at what is still
  // visible.
  if (!b || !b->visible()) return;
  if (*kTabGuides[n - 1]) GuideService::inst()->nextGuide(kTabGuides[n - 1]);
  b->setVisible(false);
  checkAllNewIconDone();
}

void MissionView::checkAllNewIconDone() {
  for (int n = 2; n <= 5; ++n) {
    auto b = part("iconNew", n);
    if (b && b->visible()) return;
  }
  // Takes effect only while this view is a direct child of the BoardView; with another parent, or
  // none, the cast gives null and the board's badge stays.
  if (auto* board = dynamic_cast<BoardView*>(parent())) board->HideNewIcon3();
}

// Button and cover swap visibility, so the open tab has no button to click. The old position is
// released before the new one is set; the other way round, reopening the current tab would leave
// it without focus.
void MissionView::focus(unsigned position) {
  auto set = [this](unsigned i, bool focused) {
    if (i >= _tabButtons.size()) return;
    if (_tabCovers[i]) _tabCovers[i]->setVisible(focused);
    if (_tabButtons[i]) _tabButtons[i]->setVisible(!focused);
  };
  set(_prevIndex, false);
  set(position, true);
  _prevIndex = position;
}

// Takes a TABn_INDEX constant, not a tab number. Content that was never built is skipped, so
// openTab and dispose need not know what exists.
void MissionView::_removeView(int constant) {
  auto drop = [](std::shared_ptr<fl::MovieClip>& clip) {
    if (!clip) return;
    if (auto parent = clip->parent()) parent->removeChild(clip);
    clip = nullptr;
  };
  switch (constant) {
    case TAB1_INDEX:
      drop(_versusMC);
      break;
    case TAB2_INDEX:
      if (_inviteCardMC) _inviteCardMC->removeEventListener("click", _onInviteCard);
      drop(_inviteMC);
      _inviteCardMC = nullptr;
      _inviteCardInfo = nullptr;
      break;
    case TAB3_INDEX:
      drop(_shareMC);
      break;
    case TAB4_INDEX:
      drop(_youmiMC);
      break;
    case TAB5_INDEX:
      drop(_commentMC);
      break;
    default:
      break;
  }
}

void MissionView::fetch(int n) {
  const char* route = n == 1 ? ROUTE_VERSUS : ROUTE_INVITE;
  CEngine::enterModule(kMissionOverlay);
  std::weak_ptr<MissionView> me = std::static_pointer_cast<MissionView>(shared_from_this());
  CRemoteCall::o()->request(route, rt::Value::object(), CRemoteCall::Action([me, n](const rt::Value& reply) {
                              // The overlay is taken down before any test, because it is up even
                              // when the view is gone or the reply is a refusal; a return before
                              // this line would leave it over the screen.
                              CEngine::exitModule(kMissionOverlay);
                              auto self = me.lock();
                              // Another holder can keep the view alive after dispose, so a
                              // successful lock is not enough and the flag is tested too.
                              if (!self || self->_disposed) return;
                              // A success without what the tab shows (the two halls' counts, the
                              // number of invited players) fails as a refusal does: the tab stays
                              // empty and the player is told.
                              const bool complete = n == 1 ? reply.get("freeBattle").isObject() &&
                                                                 reply.get("ladderBattle").isObject()
                                                           : reply.get("times").isNumber();
                              if (!reply.isObject() || reply.has("errcode") || !complete) {
                                CToolLog::o()->warn("MissionView: tab " + std::to_string(n) +
                                                    " failed: " + rt::JSON::stringify(reply));
                                NetWorkCheckUtil::showErrorTip(reply);
                                return;
                              }
                              if (n == 1)
                                self->buildVersus(reply);
                              else
                                self->buildInvite(reply);
                            }));
}

std::shared_ptr<fl::MovieClip> MissionView::addContent(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, kMissionLibrary);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) {
    CToolLog::o()->error(std::string("MissionView: no symbol ") + symbol +
                         " in board.swf; the tab stays empty");
    return nullptr;
  }
  addChild(clip);
  return clip;
}

void MissionView::listen(const std::shared_ptr<fl::MovieClip>& clip, const char* name,
                         void (MissionView::*method)(rt::Event&)) {
  auto target = clip ? clip->getChild<fl::DisplayObject>(name) : nullptr;
  if (!target) return;
  std::weak_ptr<MissionView> me = std::static_pointer_cast<MissionView>(shared_from_this());
  target->addEventListener("click", rt::EventListener::bindWeak(me, method), false, 0, true);
}

void MissionView::buildVersus(const rt::Value& reply) {
  // A player who leaves tab 1 and returns before the first reply has two requests under way; the
  // later reply then replaces the earlier clip and does not stack a second one on it.
  _removeView(TAB1_INDEX);
  _versusMC = addContent("board.mission.versus");
  if (!_versusMC) return;
  auto progress = [](const rt::Value& part) {
    return std::to_string(missionUint(part.get("num"))) + " / " +
           std::to_string(missionUint(part.get("total")));
  };
  rt::Value free = reply.get("freeBattle"), ladder = reply.get("ladderBattle");
  auto freeView = _versusMC->getChild<fl::MovieClip>("freeView");
  auto leagueView = _versusMC->getChild<fl::MovieClip>("leagueView");
  if (freeView) {
    missionText(freeView->getChild<fl::TextField>("fbProgress"), progress(free), "center");
    listen(freeView, "fbButton", &MissionView::onFreeHall);
  }
  // With the ladder locked its half is hidden and the free half is centred on the stage: a width
  // of 400 gives x = (960 - 400) * 0.5 = 280. The ladder's counts go unused then, though fetch
  // still requires them in the reply.
  if (!ButtonService::inst()->ladderFightUnlocked()) {
    if (leagueView) leagueView->setVisible(false);
    if (freeView) freeView->setX((kStageWidth - freeView->width()) * 0.5);
  } else if (leagueView) {
    missionText(leagueView->getChild<fl::TextField>("lbProgress"), progress(ladder), "center");
    listen(leagueView, "lbButton", &MissionView::onLadderHall);
  }
}

void MissionView::openHall(const char* module) {
  missionClick();
  std::string name = module;
  // The module is entered once the load calls back, whatever it brought, since the result is
  // ignored. The callback holds its own copy of the name and nothing of this view, so the board
  // may be gone by then.
  CClass::getClassAsync("hall.freeIntro", "hall.swf", nullptr,
                        [name](const rt::ValueList&) { CEngine::enterModule(name); });
}

void MissionView::onFreeHall(rt::Event&) { openHall("CModuleHallFree"); }
void MissionView::onLadderHall(rt::Event&) { openHall("CModuleHallLadder"); }

void MissionView::buildInvite(const rt::Value& reply) {
  _removeView(TAB2_INDEX);
  _inviteMC = addContent("board.mission.invite");
  if (!_inviteMC) return;
  // This turns the mouse off for the clip itself only; its children, such as inviteBtn, still get
  // clicks.
  _inviteMC->setMouseEnabled(false);
  listen(_inviteMC, "inviteBtn", &MissionView::onInviteShare);
  missionText(_inviteMC->getChild<fl::TextField>("pplCount"),
              std::to_string(reply.get("times").toInt()) + " 人");
  missionText(_inviteMC->getChild<fl::TextField>("inviteCode"),
              inviteCode(CEngine::getData("CDataUserInfo").get("uid")));
  // The first xdata row whose id is the string "invitecard" decides the card; cardid stays 0 when
  // the table is no array or has no such row.
  int32_t cardid = 0;
  rt::Value xdata = JsonManager::o()->getJson("xdata", false);
  if (xdata.isArray())
    for (const rt::Value& row : xdata.items())
      if (row.isObject() && row.get("id").isString() && row.get("id").toString() == "invitecard") {
        cardid = row.get("cardid").toInt();
        break;
      }
  // The card must exist before ruleTxt is filled, because that text names it. The same object
  // feeds the card view below and, on a click, onInviteCard.
  _inviteCardInfo = std::make_shared<Card>();
  _inviteCardInfo->initWithCardid(cardid);
  _inviteCardInfo->set("exp", 0);
  missionText(
      _inviteMC->getChild<fl::TextField>("ruleTxt"),
      CToolLanguage::o()->getLanguageString(
          "BOARD_INVITE_DESC", rt::Value::object({{"value1", _inviteCardInfo->get("cardname").toString()}})),
      "center");
  _inviteCardMC = _inviteMC->getChild<fl::DisplayObject>("cardPos");
  if (auto holder = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_inviteCardMC)) {
    if (auto view = CardFaces::newCardView()) {
      view->setScaleX(INVITE_CARD_SCALE);
      view->setScaleY(INVITE_CARD_SCALE);
      view->setMouseChildren(false);
      holder->addChild(view);
      view->refreshWithData(_inviteCardInfo);
    }
    std::weak_ptr<MissionView> me = std::static_pointer_cast<MissionView>(shared_from_this());
    // Kept in a field because _removeView needs the same listener to take it off again.
    _onInviteCard = rt::EventListener::bindWeak(me, &MissionView::onInviteCard);
    holder->addEventListener("click", _onInviteCard);
  }
}

void MissionView::onInviteCard(rt::Event&) {
  missionClick();
  if (_inviteCardInfo) CEngine::enterModule("CModuleCardShow", rt::Value(_inviteCardInfo));
}

void MissionView::onInviteShare(rt::Event&) {
  missionClick();
  auto field = _inviteMC ? _inviteMC->getChild<fl::TextField>("inviteCode") : nullptr;
  // The code is read back from the field that buildInvite filled, so the shared texts carry what
  // the tab shows; without the clip or the field it is empty.
  std::string code = field ? field->text() : std::string();
  CToolLanguage* lang = CToolLanguage::o();
  CEngine::enterModule(
      "CModuleShareWeibo",
      rt::Value::object(
          {{"style", 1},
           {"defaultTxt", lang->getLanguageString("WEIBO_INVITE_TEXT2", productValues(code))},
           {"alternativeTxt", lang->getLanguageString("WX_INVITE_TEXT2", productValues(code))}}));
}

// Built from the current uid at each call: buildShare displays it, onWXShare sends it and
// onWeiboShare falls back on it.
std::string MissionView::shareText() const {
  return CToolLanguage::o()->getLanguageString(
      "BOARD_SHARE_TEXT3", productValues(inviteCode(CEngine::getData("CDataUserInfo").get("uid"))));
}

// No removal of its own is needed, unlike in buildVersus: openTab clears the current tab just
// before, and without a fetch no second build can arrive later.
void MissionView::buildShare() {
  _shareMC = addContent("board.mission.share");
  if (!_shareMC) return;
  listen(_shareMC, "sendWeiboBtn", &MissionView::onWeiboShare);
  listen(_shareMC, "sendWXBtn", &MissionView::onWXShare);
  missionText(_shareMC->getChild<fl::TextField>("text"), shareText());
  rt::Value user = CEngine::getData("CDataUserInfo");
  missionText(_shareMC->getChild<fl::TextField>("nickname"), user.get("nickname").toString(), "center");
  if (auto avatar = _shareMC->getChild<fl::DisplayObjectContainer>("avatar")) {
    auto head = std::make_shared<VFlashImageLoader>();
    avatar->addChild(head);
    head->setImageSource(user.get("headpic").toString());
  }
  rt::Value vip = CEngine::getData("CDataUserVipInfo");
  uint32_t level = missionUint(vip.isObject() ? vip.get("viplevel") : rt::Value(0));
  if (auto frame = _shareMC->getChild<fl::DisplayObject>("vipframe"))
    frame->setVisible(VipDataManager::hasUserGodenFrame(level));
  // Timeline frames count from 1, so level 0, also used when there is no VIP object, stops on
  // frame 1 and level 3 on frame 4. The sum is made in double, where the largest level cannot wrap
  // to 0.
  if (auto mc = _shareMC->getChild<fl::MovieClip>("vipMC")) mc->gotoAndStop(static_cast<double>(level) + 1);
}

void MissionView::onWeiboShare(rt::Event&) {
  missionClick();
  auto field = _shareMC ? _shareMC->getChild<fl::TextField>("text") : nullptr;
  // Taken at the click and captured by value, since the picture may arrive after the share tab or
  // the whole view is gone. The callback therefore uses nothing of this object.
  std::string text = field ? field->text() : shareText();
  VFlashImagePreload::preload("gamepost.jpg", [text](const std::shared_ptr<fl::Bitmap>& picture) {
    if (!picture) {
      CToolLog::o()->warn("MissionView: the picture gamepost.jpg could not be had; nothing shared");
      return;
    }
    CEngine::enterModule("CModuleShareWeibo",
                         rt::Value::object({{"style", 2},
                                            {"defaultTxt", text},
                                            {"platform", "weibo"},
                                            {"image", rt::Value(picture)},
                                            {"source", rt::Value::object({{"type", "board"}})},
                                            {"express", true}}));
  });
}

void MissionView::onWXShare(rt::Event&) {
  missionClick();
  std::string platform = ManufacturerUtils::getManufacturerType();
  if (platform != ManufacturerUtils::TYPE_IOS && platform != ManufacturerUtils::TYPE_ANDROID) return;
  // Unlike onWeiboShare, this sends a fresh shareText and not what the field holds, with the first
  // pair of "#" turned into title marks.
  WeChatManager::instance()->shareLink(bookTitleMarks(shareText()), "board", 0);
}

// A missing clip needs no test here, because listen accepts null and then adds nothing.
void MissionView::buildYoumi() {
  _youmiMC = addContent("board.mission.youmi");
  listen(_youmiMC, "showBtn", &MissionView::onYoumi);
}

void MissionView::buildComment() {
  _commentMC = addContent("board.mission.comment");
  if (!_commentMC) return;
  listen(_commentMC, "commentBtn", &MissionView::onComment);
  missionText(
      _commentMC->getChild<fl::TextField>("msgTxt"),
      CToolLanguage::o()->getLanguageString(
          "BOARD_MISSION_MSG", rt::Value::object({{"productName", CApplicationConfig::o()->productName()}})));
}

void MissionView::onComment(rt::Event&) {
  missionClick();
  // The callback captures nothing of the view, so the reply may come after the board has closed.
  CRemoteCall::o()->request(ROUTE_COMMENT, rt::Value::object(), CRemoteCall::Action([](const rt::Value&) {
                              BreakFruitManager::hasCommented = true;
                            }));
  rt::navigateToURL(rt::URLRequest(CommentBox::storeUrlFor(rt::Capabilities::os())));
}

void MissionView::dispose() {
  if (_disposed) return;
  // The flag makes a second call return at once and stops a late reply in fetch. Content is
  // removed before the base class disposes the layer, and clearing _tabMC last makes part return
  // null and openTab do nothing from then on.
  _disposed = true;
  for (int c = TAB1_INDEX; c <= TAB5_INDEX; ++c) _removeView(c);
  VFlashLayer::dispose();
  _tabMC = nullptr;
}
