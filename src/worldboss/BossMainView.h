// The world boss screen, around the art "vuxt.game.ui.boss" of "boss.swf": hit points, the top three
// damage dealers with their heads, the player's own damage and rank, the boss countdown ("bossTimeMC"),
// the fight cool-down with its paid reset, and the award card. The boss module lays it on the current
// display-list scene's above layer and fills it once by show; afterwards the boss record's three bus
// events, the two timers and the buttons change it.
//
// The cool-down counts from the server's time texts, never the device clock. Ranking entries come from
// other players: names and damage go in as plain text, heads through the image loader's name check, and
// only the first three entries are read. A reset confirmed while the paid reset is out is ignored.
// Dispose removes every listener and stops and drops both timers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
namespace rt {
class Timer;
}
class CardView;
class Card;
class HeadImageLoader;
class TaskTimer;
class CModuleBoss;

class BossMainView : public VFlashLayer {
  KESTROVE_CLASS(BossMainView, VFlashLayer, "kestrove.boss")
 public:
  static constexpr double CARD_SCALE = 0.558974358974359;
  static constexpr const char* RESET_COST_ROUTE = "main.bossHandler.bossCDResetRequest";
  static constexpr const char* RESET_ROUTE = "main.bossHandler.bossCDReset";
  static constexpr const char* NO_TIME = "--";

  explicit BossMainView(std::shared_ptr<fl::MovieClip> ui = nullptr);
  ~BossMainView() override;

  // Fills the screen from the progress reply.
  virtual void show(const rt::Value& data);
  virtual void updateBossHP(const rt::Value& hp);
  virtual void updateRankList(const rt::Value& rankArr);
  virtual void updateMyRankAndScore(const rt::Value& d, const rt::Value& r);
  // Starts (or clears) the fight cool-down from the next allowed fight time and the server's time.
  virtual void setCoolDownTime(const rt::Value& nextCD, const rt::Value& serverTime);
  void hideCDTime() { setCoolDownTime(rt::Value(-1), rt::Value(0)); }
  virtual void setBossTime(int stime);
  // [hours, minutes, seconds] of a number of milliseconds, "0"-padded below 10, hours not capped.
  static std::vector<std::string> format(double milliseconds);

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<HeadImageLoader>& head(int i) const { return _heads[i - 1]; }
  const rt::Value& awardCardID() const { return _awardCardID; }
  bool isCDing() const { return _isCDing; }
  bool bossTimerRunning() const { return _bossLeftTimer != nullptr; }
  bool cdTimerRunning() const;
  bool resetOut() const { return _resetOut; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void initUI();
  virtual void initListeners();

 private:
  void listen(const std::shared_ptr<fl::DisplayObject>& button, void (BossMainView::*method)(rt::Event&));
  void onTimeChange();
  void onBossTimer();
  void stopBossTimer();
  void showCDTexts(const std::string& h, const std::string& m, const std::string& s);
  void onClose(rt::Event&);
  void onCard(rt::Event&);
  void onReset(rt::Event&);
  void onRule(rt::Event&);
  void onRank(rt::Event&);
  void onFight(rt::Event&);
  void onInviteCardClick(rt::Event&);
  void onRankUpdate(gpu::Event& e);
  void onBossHPUpdate(gpu::Event& e);
  void onMyDataUpdate(gpu::Event& e);
  std::weak_ptr<BossMainView> weakSelf();

  std::shared_ptr<fl::MovieClip> _ui;
  std::weak_ptr<CModuleBoss> _controller;
  bool _bound = false;
  std::shared_ptr<fl::DisplayObject> _rankBtn, _ruleBtn, _cardbtn, _resetBtn, _fightBtn, _closeBtn, _bossTimeMC;
  std::shared_ptr<fl::TextField> _myDTxt, _myRankTxt, _bossHPTxt, _name[3], _d[3], _hourTxt, _minuteTxt,
      _secondTxt, _s1Txt, _s2Txt, _bhourTxt, _bminuteTxt, _bsecondTxt, _bs1Txt, _bs2Txt;
  std::shared_ptr<HeadImageLoader> _heads[3];
  std::shared_ptr<CardView> _cardView;
  std::shared_ptr<Card> _cardInfo;
  rt::Value _awardCardID;
  std::shared_ptr<TaskTimer> _cdTimer;
  bool _isCDing = false;
  std::shared_ptr<rt::Timer> _bossLeftTimer;
  rt::EventListener _bossTick;
  gpu::EventListener _cdTick;
  int _bossTime = 0;
  bool _resetOut = false;
  bool _cardClickHooked = false;
  std::vector<std::pair<std::shared_ptr<fl::DisplayObject>, rt::EventListener>> _clicks;
  gpu::EventListener _rankListener, _hpListener, _myDataListener;
};
