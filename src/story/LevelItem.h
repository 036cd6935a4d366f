// One stage on a chapter map, over its art clip ("levelNum", "flagMC", "bossFlag", "star1".."star3" of
// 15 frames, 15 full): the number "c-s", the stars of the record's passHardType, the boss flag and the
// stage's 93 x 93 head picture (each update replaces the previous one).
//
// A tap (its click kept from the map): a stage without a story row answers "关卡尚未开放！"; a checkFn
// that answers true takes the tap; chapter 1 stage 2 under the sixth guide moves that guide on; a visited
// stage (isFirstLoad not 0, a missing one counts) opens the difficulty chooser through the bus event
// "vuxt.game.ui.storyMode.choose_hard". A first visit plays the drama "story_c_s" (none of that name:
// logged, and the node goes on as after it), then tells "main.storyHandler.firstLoadOver" behind the
// overlay; once the server agrees the record counts as visited and the chooser opens.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "rt/Event.h"
#include "rt/Value.h"
#include "services/StoryEvent.h"
#include "ui/VFlashNode.h"

class HeadImageLoader;
namespace fl {
class MovieClip;
class TextField;
}  // namespace fl

class LevelItem : public VFlashNode {
  KESTROVE_CLASS(LevelItem, VFlashNode, "vux.game.view.story")
 public:
  static constexpr const char* CHOOSE_HARD_EVENT = StoryEvent::CHOOSE_HARD;
  static constexpr const char* FIRST_LOAD_ROUTE = "main.storyHandler.firstLoadOver";
  static constexpr double HEAD_SIZE = 93;

  explicit LevelItem(std::shared_ptr<fl::MovieClip> ui = nullptr);

  void show();
  void hide();
  void addListener();
  void removeListener();
  void update(const rt::Value& data, bool anim = false, std::function<void()> cb = nullptr);
  std::shared_ptr<fl::MovieClip> getLevelIconDisplayObject() const { return _ui; }
  void chooseHard();
  bool levelInvalid() const;
  void overDrama();
  void overGuide6_1();

  bool isBossLevel() const { return _isBossLevel; }
  void isBossLevel(bool v) { _isBossLevel = v; }
  const std::function<bool()>& checkFn() const { return _checkFn; }
  void checkFn(std::function<bool()> fn) { _checkFn = std::move(fn); }
  const rt::Value& data() const { return _data; }
  const std::shared_ptr<HeadImageLoader>& head() const { return _head; }
  std::shared_ptr<fl::MovieClip> star(int i) const { return _starArr[i - 1]; }
  const std::shared_ptr<fl::TextField>& levelNum() const { return _levelNum; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void playStarMovie(const std::shared_ptr<fl::MovieClip>& star, std::function<void()> cb);
  void onBGClick(rt::Event& e);
  void setBossFlag();

  std::shared_ptr<fl::MovieClip> _ui;
  rt::Value _data = nullptr;
  std::shared_ptr<fl::DisplayObjectContainer> _flagMC;
  std::shared_ptr<fl::TextField> _levelNum;
  bool _isBossLevel = false;
  std::array<std::shared_ptr<fl::MovieClip>, 3> _starArr;
  std::shared_ptr<HeadImageLoader> _head;
  std::function<bool()> _checkFn;
  bool _disposed = false;
  rt::EventListener _onClick;
};
