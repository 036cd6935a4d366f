// The special events: co-op boss fights the server creates for a player. Registered for the whole run;
// its "KEvent_Battle_End_Back" listener asks the server for a new event after every battle's result.
//
// Entered (params, or {}), it loads the frame art, the card art, the event list and the background at
// once behind the wait overlay; with all four in, the screen (frame over a paged card list) goes on a
// scene of its own, after the event's drama when {dramaid} is given. A list error, or a list reply
// without its eventList list, leaves the module at once, telling the player why. Selecting an event (RUI)
// asks its fight information, plays its drama the first time the player looks at it and hands the
// records to the card of that page (pending here until the card shows them). Fights and help fights
// enter the battle with type 9, the module staying entered under it with its push listeners.
//
// Answers and loads of an entry that was left build nothing; a second cool-down reset while one is
// out is ignored (it would charge twice); completion rewards are bounded (kMaxRewardItems, logged). A
// push or reply while no screen exists changes only the stored data.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"
#include "services/FeatureServices.h"
#include "services/HomeNeighbours.h"
#include "services/SpecialEvents.h"

class SpecialEvtView;
class SpecialEvtListStarling;
class VFlashStarlingScene;

class CModuleSpecialEvent : public CModuleBase, public ISpecialEventCompletion, public ISpecialEventChecks {
  KESTROVE_CLASS(CModuleSpecialEvent, CModuleBase, "kestrove.events")
 public:
  static constexpr const char* NAME = "CModuleSpecialEvent";
  static constexpr const char* LIBRARY = "specialEvent.swf";
  static constexpr const char* GPU_LIBRARY = "specialEvent_starling";
  static constexpr const char* BACKGROUND = "specialEvtbg.png";
  static constexpr const char* SYMBOL = "vux.game.specialEvtt.main";
  static constexpr const char* LIST_ROUTE = "main.specialEventHandler.getEventList";
  static constexpr const char* FIGHT_INFO_ROUTE = "main.specialEventHandler.getEvtFightInfo";
  static constexpr const char* PLAY_DRAMA_ROUTE = "main.specialEventHandler.playDrama";
  static constexpr const char* FIGHT_ROUTE = "main.specialEventHandler.fight";
  static constexpr const char* HELP_FIGHT_ROUTE = "main.specialEventHandler.helpFight";
  static constexpr const char* KILL_CD_ROUTE = "main.specialEventHandler.killCoolDown";
  static constexpr const char* TRIGGER_ROUTE = "main.specialEventHandler.trigerEvent";
  static constexpr const char* PUSH_UPDATE = "special_event_update";
  static constexpr const char* PUSH_COMPLETE = "special_event_complete";
  static constexpr int BATTLE_TYPE_EVENT_FIRST = 9;
  static constexpr int kNoMoney = 2002;
  static constexpr size_t kMaxRewardItems = 100;

  CModuleSpecialEvent();
  ~CModuleSpecialEvent() override;
  static std::shared_ptr<CModuleSpecialEvent> registered();

  const rt::Value& enterParam() const { return _enterParam; }
  void trigerFromClient() override;
  void checkEvents() override;
  void refreshList(const rt::Value& orderid = nullptr);
  rt::Value getEventData(const rt::Value& eventOrderId) const;
  rt::Value getUserInfo(const rt::Value& uid) const;
  void scrollTo(const rt::Value& index);
  void RUI(int index);
  void fight(const rt::Value& eventOrderId);
  void helpFight(const rt::Value& eventOrderId, const rt::Value& cardorderid, const rt::Value& evtCreatorId);
  void killCD(std::function<void()> cb);
  bool isCDing() const;
  void showMainView();
  void hideMainView();
  void showComplete() override;
  void showCmpAward();
  void onEventUpdate(const rt::Value& rtdata);
  void onEventComplete(const rt::Value& rtdata);
  void onBattleBack();

  // The completion award's reward items (at most kMaxRewardItems; the rest logged).
  static rt::Value rewardItems(const rt::Value& data);
  // The text of a failed reply: the inner errmsg of an errmsg object when it is a non-empty one, else
  // the server's text, else the general failure text.
  static std::string errorText(const rt::Value& reply);

  int cdcost() const { return _cdcost; }
  const rt::Value& eventList() const { return _eventList; }
  const rt::Value& userInfoCache() const { return _userInfoCache; }
  // The records waiting for the card of their myindex.
  rt::Value crtFigthInfo;
  rt::Value crtBossHpAndKiller;
  bool evtCmp() const { return _evtCmp; }
  bool killOut() const { return _killOut; }
  const std::shared_ptr<SpecialEvtView>& mainView() const { return _mainView; }
  const std::shared_ptr<SpecialEvtListStarling>& starlingView() const { return _starlingView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void allLoaded(const rt::ValueList& args, bool gpuLoaded);
  void afterPush(const rt::Value& reply, bool fromDrama);
  void focus(const rt::Value& orderid);
  void takeList(const rt::Value& reply, bool withCost);
  void homeEntrance(const rt::Value& reply);
  bool current(unsigned entry) const { return isEnter() && inEntry(entry); }
  void behindOverlay(const std::string& route, const rt::Value& msg, std::function<void(const rt::Value&)> onReply);

  std::shared_ptr<SpecialEvtView> _mainView;
  std::shared_ptr<SpecialEvtListStarling> _starlingView;
  std::shared_ptr<VFlashStarlingScene> _scene;
  rt::Value _enterParam = rt::Value::object();
  rt::Value _eventList = rt::Value::array();
  rt::Value _userInfoCache;
  rt::Value _evtCmpAward = nullptr;
  bool _evtCmp = false;
  bool _pushed = false;
  bool _killOut = false;
  int _cdcost = 0;
  gpu::EventListener _onBattleBack;
  CRemoteCall::Action _updatePush, _completePush;
};
