// One page of the special-event list: the card of one event record (784 x 472, the art "spr_main" of
// "specialEvent_starling"). It shows the event's name and boss level, the boss's remaining and total
// hit points, who killed it, the buff text, the element mark, the creator, up to four cards sent into
// the fight with their owners, and the time left (a TaskTimer from the record's server time, never the
// device clock). Its fight button is the road into an event battle: a first fight at once, later ones
// through the card selection.
//
// On every new record it takes the module's pending fight and boss records of the same myindex. A
// creator answer or head picture is applied only while the card still shows the record it was asked
// for; a fight record with more than four cards shows the first four (logged); the countdown is stopped
// and disposed with the card.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "rt/Value.h"
#include "ui/VUXListItem.h"

class SwfSprite;
class TaskTimer;
class GpuCardFace;
class Card;
class HeadImageLoader;
namespace gpu {
class TextField;
class DisplayObject;
class Sprite;
}  // namespace gpu

class SpecialEvtItemStarling : public VUXListItem {
 public:
  static constexpr double WIDTH = 784, HEIGHT = 472;
  static constexpr int SLOTS = 4;
  static constexpr int HELP_DRAMA = 633;
  static constexpr int HERO_CARD = 1011;
  static constexpr const char* CREATOR_ROUTE = "main.userAccountHandler.getUserInfo";
  SpecialEvtItemStarling();
  ~SpecialEvtItemStarling() override;

  void refreshData() override;
  // A fight record ({cardsInfo, users, myindex}) and a boss record ({left_hp, killer, myindex}).
  virtual void updateFightInfo(const rt::Value& fightInfo);
  virtual void updateBossHpAndKiller(const rt::Value& boss);
  void setBossHp(const rt::Value& hp);
  bool checkEvtValid() const;
  bool isFirstFight() const;
  void onFightClick();
  void onDramaClick();
  void onCardClick(int slot);
  void showOwnerInfo(int slot);
  void enterCardGroup();
  void dispose() override;

  const rt::Value& crtFightInfo() const { return _crtFightInfo; }
  const rt::Value& bossRecord() const { return _boss; }
  const std::shared_ptr<SwfSprite>& ui() const { return _ui; }
  std::shared_ptr<gpu::TextField> text(const std::string& name) const;
  std::shared_ptr<gpu::DisplayObject> part(const std::string& name) const;
  const std::shared_ptr<TaskTimer>& taskTimer() const { return _taskTimer; }
  const std::shared_ptr<GpuCardFace>& face(int slot) const { return _cardsArr[slot]; }
  int facesMade() const { return _facesMade; }
  std::string timeText() const;
  int dramaId() const { return _dramaId; }

 protected:
  void initialize() override;

 private:
  void init();
  void onTimeChange();
  void setEvtCmp();
  void addSmallCards();
  void formatFightCard(int i, const rt::Value& entry);
  void getCreatorInfo();
  void setCreatorInfo(const rt::Value& account, const rt::Value& forRecord);
  std::shared_ptr<Card> cardOf(const rt::Value& entry) const;
  void killerMessage() const;

  std::shared_ptr<SwfSprite> _ui;
  std::shared_ptr<TaskTimer> _taskTimer;
  std::array<std::shared_ptr<GpuCardFace>, SLOTS> _cardsArr;
  std::shared_ptr<HeadImageLoader> _creatorHead;
  std::shared_ptr<gpu::Sprite> _creatorLayer;
  rt::Value _crtFightInfo;
  rt::Value _boss;
  int _dramaId = 0;
  int _facesMade = 0;
  bool _built = false;
  bool _disposed = false;
};
