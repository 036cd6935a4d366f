// The feature flags: which buttons and screens are open to the player, from the guides completed
// (GuideService), the player's level ("CDataUserInfo") and the unlock levels of the tuning table "xdata"
// (rows 2, 4, 5 and 6 by position; "fragA", "fragS" and "arenaUnlock" by id). unlockButton only ever
// raises a flag, except the notice flag (closed while the comment offer is off), the three-defeat flag
// and the task flag, which it recomputes. Without a player record, a table or a row, the rule that needs
// it grants nothing.
//
// showUnlockInfo announces the features that open at a level just reached, each in a queued reward
// message box (RewardBoxMsg), in order.
#pragma once

#include <string>

class ButtonService {
 public:
  static ButtonService* inst();
  ButtonService() { init(); }

  bool taskUnlock() const { return _taskUnlock; }
  bool isLosing() const { return _isLosing; }
  void isLosing(bool v) { _isLosing = v; }
  bool threeLoseUnlocked() const { return _threeLoseUnlocked; }
  void threeLoseUnlocked(bool v) { _threeLoseUnlocked = v; }
  bool showAchMsgUnlocked() const { return _showACHUnlocked; }
  bool cardEightUnlocked() const { return _cardEightUnlocked; }
  void cardEightUnlocked(bool v) { _cardEightUnlocked = v; }
  bool cardEditUnlocked() const { return _cardEditUnlocked; }
  void cardEditUnlocked(bool v) { _cardEditUnlocked = v; }
  bool fightBtnUnlocked() const { return _fightBtnUnlocked; }
  bool remoteMsgUnlocked() const { return _remoteMsgUnlocked; }
  bool playerInfoUnlocked() const { return _playerInfoUnlocked; }
  bool settingUnlocked() const { return _settingUnlocked; }
  bool friendUnlocked() const { return _friendUnlocked; }
  bool shopUnlocked() const { return _shopUnlocked; }
  bool mailUnlocked() const { return _mailUnlocked; }
  bool cardUnlocked() const { return _cardUnlocked; }
  bool noticeUnlocked() const { return _noticeUnlocked; }
  void noticeUnlocked(bool v) { _noticeUnlocked = v; }
  bool storyUnLocked() const { return _storyUnLocked; }
  void storyUnLocked(bool v) { _storyUnLocked = v; }
  bool cardFragmentA() const { return _cardFragmentA; }
  bool cardFragmentS() const { return _cardFragmentS; }
  bool ladderFightUnlocked() const { return _ladderFightUnlocked; }
  bool arenaFightUnlocked() const { return _arenaFightUnlocked; }
  bool freeFightUnlocked() const { return _freeFightUnlocked; }
  void ladderFightUnlocked(bool v) { _ladderFightUnlocked = v; }
  void arenaFightUnlocked(bool v) { _arenaFightUnlocked = v; }
  void freeFightUnlocked(bool v) { _freeFightUnlocked = v; }
  bool roleTrainUnlocked() const { return _roleTrainUnlocked; }
  bool crazyUnlocked() const { return _crazyUnlocked; }
  bool shieldUnlocked() const { return _shieldUnlocked; }
  bool cardUpUnlocked() const { return _cardUpUnlocked; }
  void cardUpUnlocked(bool v) { _cardUpUnlocked = v; }

  // Every flag false, the mail flag true.
  void init();
  // Applies the rules to the current guides, level and table.
  void unlockButton();
  // The messages of the features that open exactly at level; at level 4 the task flag opens.
  void showUnlockInfo(int level);

 private:
  void popMessage(const std::string& text);

  bool _cardUpUnlocked = false, _shieldUnlocked = false, _crazyUnlocked = false, _roleTrainUnlocked = false,
       _freeFightUnlocked = false, _ladderFightUnlocked = false, _arenaFightUnlocked = false,
       _cardFragmentA = false, _cardFragmentS = false, _storyUnLocked = false, _noticeUnlocked = false,
       _cardUnlocked = false, _mailUnlocked = true, _shopUnlocked = false, _friendUnlocked = false,
       _settingUnlocked = false, _playerInfoUnlocked = false, _remoteMsgUnlocked = false,
       _fightBtnUnlocked = false, _cardEditUnlocked = false, _cardEightUnlocked = false,
       _threeLoseUnlocked = false, _showACHUnlocked = false, _taskUnlock = false, _isLosing = false;
};
