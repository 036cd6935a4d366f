// The prologue's map, its level nodes and its fight panel, over the clips of "prelude.swf".
//
// PreludeMainView ("vux.game.view.prelude.Main"): the nodes on "g1".."g6" with the level rows, the bottom
// text "descBottom" (hidden but while the hand points), the title and the close button. reflashUI (at
// build and whenever the map is added to the stage again): a node is complete with its level's end guide
// (node 6's flag shows grey until then), node N + 1 playable once node N is complete (node 1 always is);
// then the hand: the closing cut-scene 334 once level 6 is done and the closing guide is not (its end
// advances "guide_prelude_7_0", then leaves for the world map), else the next level to play (from 6 down
// to 2), else "g1" once the introduction is seen; the close button shows. The push
// "storyGuideNewLevel" {data: {levelid}} advances that level's end guide unless it is done; a level
// outside 1..6 is ignored (logged). The map is not redrawn by the push.
//
// PreludeLevelView: a head picture of 93 x 93 behind the node clip ("headMC" its placeholder) and the flag
// "completeFlag". A tap hides the hand and the bottom text, then plays the level's cut-scene every time,
// and opens the fight panel after it.
//
// PreludeFightView ("vux.game.view.prelude.Fight"): the level's texts and a new 118 x 118 head in
// "headMC" on every refresh (the earlier ones stay beneath). Close: the click sound, hidden, the map
// refreshed. Fight: the click sound, then "main.storyHandler.challengeGuide" {levelId} behind the wait
// overlay; 2003 asks for energy; another refusal shows the server's text and sends
// "KEvent_Battle_Loading_Fail"; success hides the panel and enters the battle with exactly {level
// "0-N-0", battleType 7, onRetry null, bgid}. The panel stays up while the request is out and after a
// refusal; presses are not guarded (each sends its own request).
#pragma once

#include <array>
#include <memory>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashNode.h"

class HeadImageLoader;
namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class PreludeLevelView : public VFlashNode {
  KESTROVE_CLASS(PreludeLevelView, VFlashNode, "vux.game.view.prelude")
 public:
  static constexpr double HEAD_SIZE = 93;
  PreludeLevelView(std::shared_ptr<fl::MovieClip> ui = nullptr, rt::Value data = nullptr);

  void setComplete();
  void setUncomplete();
  void enableClick();
  void disableClick();
  void onMouseClick(rt::Event& e);
  void showFightView();

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<HeadImageLoader>& head() const { return _head; }
  const std::shared_ptr<fl::DisplayObject>& completeMC() const { return _completeMC; }
  const rt::Value& data() const { return _data; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();
  bool isLast() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<HeadImageLoader> _head;
  std::shared_ptr<fl::DisplayObject> _completeMC;
  rt::Value _data;
  rt::EventListener _onClick;
};

class PreludeMainView : public VFlashLayer {
  KESTROVE_CLASS(PreludeMainView, VFlashLayer, "vux.game.view.prelude")
 public:
  static constexpr const char* NEW_LEVEL_PUSH = "storyGuideNewLevel";
  static constexpr int CLOSING_DRAMA = 334;
  explicit PreludeMainView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  void reflashUI(rt::Event* e = nullptr);
  void setGesture();
  void onUpdate(const rt::Value& body);
  void onCloseBtnClick(rt::Event& e);
  void hideBottomTxt();

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::InteractiveObject>& closeBtn() const { return _closeBtn; }
  std::shared_ptr<PreludeLevelView> level(int n) const { return n >= 1 && n <= 6 ? _levels[n - 1] : nullptr; }
  const std::shared_ptr<fl::TextField>& bottomDesc() const { return _bottomDesc; }
  // The end guide of level n (1..6).
  static std::string endGuide(int n);

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();
  static void afterClosingDrama();

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::InteractiveObject> _closeBtn;
  std::array<std::shared_ptr<PreludeLevelView>, 6> _levels;
  rt::Value _headList = rt::Value::array();
  std::shared_ptr<fl::TextField> _bottomDesc;
  rt::EventListener _onClose, _onAdded;
  rt::Fn<void(const rt::Value&)> _onPush;
  bool _listening = false;
};

class PreludeFightView : public VFlashNode {
  KESTROVE_CLASS(PreludeFightView, VFlashNode, "vux.game.view.prelude")
 public:
  static constexpr const char* CHALLENGE_ROUTE = "main.storyHandler.challengeGuide";
  static constexpr double HEAD_SIZE = 118;
  static constexpr int NO_ENERGY = 2003;
  static constexpr int GUIDE_LEVEL = 7;
  explicit PreludeFightView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  void show();
  void hide();
  void refreshUI(const rt::Value& row);
  void onClose(rt::Event* e);
  void onFight(rt::Event* e);

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& descTxt() const { return _descTxt; }
  const std::shared_ptr<fl::TextField>& titleTxt() const { return _titleTxt; }
  const std::shared_ptr<fl::TextField>& nameTxt() const { return _nameTxt; }
  const std::shared_ptr<fl::MovieClip>& headMC() const { return _headMC; }
  const std::shared_ptr<fl::InteractiveObject>& closeBtn() const { return _closeBtn; }
  const std::shared_ptr<fl::InteractiveObject>& fightBtn() const { return _fightBtn; }
  const rt::Value& data() const { return _data; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _descTxt;
  std::shared_ptr<fl::InteractiveObject> _closeBtn;
  std::shared_ptr<fl::TextField> _titleTxt;
  std::shared_ptr<fl::MovieClip> _headMC;
  std::shared_ptr<fl::TextField> _nameTxt;
  std::shared_ptr<fl::InteractiveObject> _fightBtn;
  rt::Value _data = nullptr;
  rt::EventListener _onCloseClick, _onFightClick;
};
