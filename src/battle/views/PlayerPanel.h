// A player panel of the battle table: PlayerPanel on the display list (chat bubble, chat button, skill
// and continuous-effect clips) and its GPU twin SPlayerPanel (head picture, nickname, life and soldier
// numbers with their bars, turn marks, change numbers and a transparent button). Setting x or y of the
// panel sets the twin's too. Every animated operation ends by dispatching "battle_skill_step_end" on
// the panel, also when its art is missing (logged) or its value is unusable.
//
// Order: add the panel to the table (onInitialize builds it), initStarlingView(overlay), then
// refreshWithPlayerData(player). The opponent's panel is the one whose twin has the className
// "spr_player_oppo".
//
// Rolls step on the panel's frames: each frame moves by battleSpeed / 12 of the way (the speed read
// again each frame), values stay between from and to and the last frame shows to. The chat bubble, the
// chat button's return and the delayed step end of addContEffect use one-shot time-outs; disposal ends
// every roll and time-out. Texts from other players are plain text; a bubble keeps kMaxChat characters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/NumberRolls.h"
#include "gpu/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"
#include "ui/VUXNode.h"

class Player;
class SPlayerPanel;
class SwfMovieClip;
class SwfSprite;
class VUXImageLoader;
namespace fl {
class MovieClip;
}
namespace gpu {
class Image;
class TextField;
}
namespace tqv {
class Button;
}

class PlayerPanel : public VFlashLayer {
  KESTROVE_CLASS(PlayerPanel, VFlashLayer, "vuxt.game.ui.battle")
 public:
  static constexpr const char* FLASH_LIBRARY = "battle_normal.swf";
  static constexpr const char* SKILL_LIBRARY = "battle_skill.swf";
  static constexpr const char* OPPO_CLASS = "spr_player_oppo";
  static constexpr size_t kMaxChat = 100;
  static constexpr double kChatMs = 5000;

  PlayerPanel(const std::string& className = "", const std::string& starlingClassName = "");
  ~PlayerPanel() override;

  void setX(double v) override;
  void setY(double v) override;

  virtual void _initView();
  virtual void initStarlingView(const std::shared_ptr<gpu::DisplayObjectContainer>& starlingView);
  virtual void refreshWithPlayerData(const std::shared_ptr<Player>& player);
  virtual std::shared_ptr<fl::DisplayObjectContainer> content() const { return _content; }
  virtual void content(const std::shared_ptr<fl::DisplayObjectContainer>& v) { _content = v; }
  virtual void showChatBar(const std::string& text);
  virtual void _hideChatBar();
  virtual void hideChatButton();
  virtual void showSkillEffect(const rt::Value& opp);
  virtual void _removeSkillEffect();
  virtual void showLifeAnimation(const rt::Value& result, int direction = 1);
  virtual void _onLifeScrollFrame(double life);
  virtual void minusASoldier();
  virtual void showSoldierAnimation(const rt::Value& result, int direction = 1);
  virtual void _onSoldierScrollFrame(double soldier);
  virtual void addContEffect(int type, const std::string& subtarget = "");
  virtual void removeContEffect(int type);
  virtual void _scrollNumberEffect(double from, double to, std::function<void(double)> onFrame,
                                   std::function<void()> onEnd = nullptr);
  virtual void _addChangeNumMC(double delta, int direction = 1, const std::string& type = "Leadership");
  virtual void _beforeAddChangeNumMC(const std::shared_ptr<SwfMovieClip>& /*changeNumMC*/) {}
  virtual void _afterAddChangeNumMC(const std::shared_ptr<SwfMovieClip>& /*changeNumMC*/) {}
  virtual std::shared_ptr<Player> playerInfo() const { return _playerInfo; }

  void dispose() override;

  const std::shared_ptr<SPlayerPanel>& sPlayerPanel() const { return _sPlayerPanel; }
  std::shared_ptr<gpu::Image> firstPlayerImage, secondPlayerImage;
  const std::shared_ptr<fl::MovieClip>& skillMC() const { return _skillMC; }
  struct ContEffect {
    int type;
    std::shared_ptr<fl::DisplayObject> sprite;
  };
  const std::vector<ContEffect>& contEffectList() const { return _contEffectList; }
  bool isOpponentPanel() const;
  size_t rollCount() const { return _rolls.size(); }

 protected:
  void onInitialize() override;
  void endStep();
  // Ends the step on the next display frame (for a missing clip).
  void endStepNextFrame();
  void restartChatTimer();
  void showAnimation(const rt::Value& result, int direction, bool life);
  std::weak_ptr<PlayerPanel> weakSelf();
  double rollPace() const;

  uint32_t _chatTimeOut = 0;
  int _numberMaxFrame = 12;
  std::shared_ptr<fl::DisplayObjectContainer> _content;
  std::shared_ptr<fl::MovieClip> _skillMC;
  std::shared_ptr<Player> _playerInfo;
  std::string _className;
  std::vector<ContEffect> _contEffectList;
  std::shared_ptr<SPlayerPanel> _sPlayerPanel;
  std::vector<uint32_t> _stepTimers;
  // Each frame a roll moves by the battle speed / _numberMaxFrame of the way, the speed read each frame.
  NumberRolls _rolls{this, [this] { return rollPace(); }};
};

class SPlayerPanel : public VUXLayer {
  KESTROVE_CLASS(SPlayerPanel, VUXLayer, "vuxt.game.ui.battle.starling")
 public:
  static constexpr const char* LIBRARY = "battle_normal";
  static constexpr double kHeadWidth = 42.95, kHeadHeight = 43.05;

  SPlayerPanel(PlayerPanel* playerPanel = nullptr, const std::string& className = "");
  ~SPlayerPanel() override;

  virtual void _initView();
  virtual void refreshWithPlayerData(const std::shared_ptr<Player>& player);
  virtual void life(double v);
  virtual void soldier(double v);
  virtual void _onImageLoaded(gpu::Event& event);
  virtual std::shared_ptr<SwfSprite> content() const { return _content; }
  virtual std::shared_ptr<gpu::TextField> lifeLabel() const { return _lifeLabel; }
  virtual std::shared_ptr<gpu::TextField> remainSoldierLabel() const { return _remainSoldierLabel; }
  virtual const std::string& className() const { return _className; }
  void dispose() override;

  std::shared_ptr<tqv::Button> playerInfoButton;
  const std::shared_ptr<VUXImageLoader>& headpic() const { return _headpic; }
  PlayerPanel* playerPanel() const { return _playerPanel; }
  void playerPanel(PlayerPanel* v) { _playerPanel = v; }

 protected:
  void initialize() override;

  std::string _className;
  std::shared_ptr<SwfSprite> _content;
  std::shared_ptr<VUXImageLoader> _headpic;
  std::shared_ptr<gpu::TextField> _lifeLabel, _remainSoldierLabel;
  std::shared_ptr<Player> _player;
  PlayerPanel* _playerPanel;
  gpu::EventListener _onHead = gpu::EventListener::bind(this, &SPlayerPanel::_onImageLoaded);
};
