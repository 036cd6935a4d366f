// The missions tab of the notice board: a strip of up to five tabs (1 versus, 2 invite, 3 share, 4 diamond
// offers, 5 comment) on "board.mission.tab" of "board.swf".
//
// The strip: with the comment offer open (BreakFruitManager::isValid) tabs 3 and 5 show, 5 in 4's place.
// Free or ladder battles unlocked: five list positions from tab 1, tab 1 opened. Both locked: offset -1,
// tab 1 hidden, (with the offer: 5 to 3's place, 3 to 2's) 2 to 1's place, tab 2 opened. "Android" hides
// tab 5. Badges 2, 3, 5 follow the guides "gnewevent_mission_*"; clearing the last of badges 2 to 5 clears
// the board's missions badge. Versus and invite fetch their data ({} behind "CModuleNetworkLoading"); a
// reply with an errcode key builds nothing. The invite code is the uid (unsigned 32 bits) plus
// INVITE_OFFSET, in upper-case base 36. The comment button asks for the comment reward and opens the
// store page at once (the application's page above major OS version 6, else the review list).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class Card;
namespace fl {
class DisplayObject;
class MovieClip;
}  // namespace fl

class MissionView : public VFlashLayer {
  KESTROVE_CLASS(MissionView, VFlashLayer, "kestrove.quests.board")
 public:
  static constexpr int TAB1_INDEX = 0, TAB2_INDEX = 1, TAB3_INDEX = 2, TAB4_INDEX = 3, TAB5_INDEX = 4;
  static constexpr uint32_t INVITE_OFFSET = 30466176;
  static constexpr const char* ROUTE_VERSUS = "main.battleHandler.getMissionBattleTimes";
  static constexpr const char* ROUTE_INVITE = "main.xdataHandler.getUserInviteTimes";
  static constexpr const char* ROUTE_COMMENT = "main.shareHandler.queryCommentReward";
  static constexpr double INVITE_CARD_SCALE = 0.83;

  MissionView();
  ~MissionView() override;

  // Upper-case base 36 of the unsigned 64-bit value.
  static std::string base36(uint64_t value);
  // The invite code of a uid (read as an unsigned 32-bit integer).
  static std::string inviteCode(const rt::Value& uid);
  // The first "#" becomes "《", the next "》"; any further "#" stays.
  static std::string bookTitleMarks(const std::string& text);

  // Opens tab number n (1..5) as its button's click does.
  void openTab(int n, bool byClick = true);
  void checkAllNewIconDone();
  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& tabMC() const { return _tabMC; }
  unsigned prevIndex() const { return _prevIndex; }
  int spOffset() const { return _spOffset; }
  const std::shared_ptr<fl::MovieClip>& versusMC() const { return _versusMC; }
  const std::shared_ptr<fl::MovieClip>& inviteMC() const { return _inviteMC; }
  const std::shared_ptr<fl::MovieClip>& shareMC() const { return _shareMC; }
  const std::shared_ptr<fl::MovieClip>& youmiMC() const { return _youmiMC; }
  const std::shared_ptr<fl::MovieClip>& commentMC() const { return _commentMC; }
  const std::shared_ptr<Card>& inviteCardInfo() const { return _inviteCardInfo; }

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<fl::DisplayObject> part(const char* kind, int n) const;
  void moveTab(int n, int target);
  void clearBadge(int n);
  void focus(unsigned position);
  void _removeView(int constant);
  void fetch(int n);
  void buildVersus(const rt::Value& reply);
  void buildInvite(const rt::Value& reply);
  void buildShare();
  void buildYoumi();
  void buildComment();
  std::shared_ptr<fl::MovieClip> addContent(const char* symbol);
  void listen(const std::shared_ptr<fl::MovieClip>& clip, const char* name,
              void (MissionView::*method)(rt::Event&));
  void onTabClick(rt::Event& e);
  void onFreeHall(rt::Event& e);
  void onLadderHall(rt::Event& e);
  void onInviteCard(rt::Event& e);
  void onInviteShare(rt::Event& e);
  void onWeiboShare(rt::Event& e);
  void onWXShare(rt::Event& e);
  void onYoumi(rt::Event&) {}
  void onComment(rt::Event& e);
  void openHall(const char* module);
  std::string shareText() const;

  std::shared_ptr<fl::MovieClip> _tabMC;
  std::shared_ptr<fl::MovieClip> _versusMC, _inviteMC, _shareMC, _youmiMC, _commentMC;
  std::shared_ptr<fl::DisplayObject> _inviteCardMC;
  std::shared_ptr<Card> _inviteCardInfo;
  std::vector<std::shared_ptr<fl::DisplayObject>> _tabButtons, _tabCovers;
  unsigned _prevIndex = 0;
  int _spOffset = 0;
  bool _disposed = false;
  rt::EventListener _onInviteCard;
};
