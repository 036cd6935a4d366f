// The dialogue player's line views, one symbol of "drama.swf" each, built hidden. setInfo fills a view
// from a line of the dialogue table, show() makes it visible; a click anywhere on the stage dismisses the
// line (a shown view takes every press: nothing under the drama hears one): the view hides and sends
// DIALOG_NEXT on the event bus (views 2, 4 and 5 only once per line).
//
//   DramaDialogView1  DramaType1             title card: letterbox bars, speaker in "titleMC", text
//   DramaDialogView2  DramaType2/9/3/10      a speaker with a head picture on the left or the right
//   DramaDialogView3  DramaType4             plain text
//   DramaDialogView4  DramaType5             title, plain text and a background
//   DramaDialogView5  DramaType6             plain text, second style
//
// Backgrounds (views 2 and 4): a `bg` with "atf" after its first character loads on the GPU side, on the
// above layer of the running GPU scene (loaded but not shown without one), and goes with hide(); any
// other goes behind the view as a 960 x 640 picture that stays while the player lives. Picture names
// come from the tables, which an update may replace: a name that fails the content key check shows
// nothing (logged).
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObject;
class DisplayObjectContainer;
class TextField;
}  // namespace fl
namespace tw {
class TweenLite;
}
class DramaHeadLoader;
class VUXImageLoader;

// What the line views share: the symbol, its text fields, the stored line and the click listener.
class DramaDialogBase : public VFlashLayer {
 public:
  DramaDialogBase(const std::string& name, const std::string& symbol);
  ~DramaDialogBase() override;

  virtual void setInfo(const rt::Value& info) = 0;
  virtual void show();
  virtual void hide();

  const std::shared_ptr<fl::DisplayObjectContainer>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& contentTxt() const { return _contentTxt; }
  const rt::Value& data() const { return _data; }

 protected:
  virtual void onClick(rt::Event& e) = 0;
  void listenClicks(bool on);
  void onDispose() override;
  // The named text field of the symbol (or of its child "titleMC" when inTitle), with the game font.
  std::shared_ptr<fl::TextField> field(const std::string& name, bool inTitle = false) const;
  static std::string textOf(const rt::Value& info, const char* key);
  static void sendNext();

  std::shared_ptr<fl::DisplayObjectContainer> _ui;
  std::shared_ptr<fl::TextField> _contentTxt;
  rt::Value _data;
  bool _listening = false;
  rt::EventListener _onClick = rt::EventListener::bind(this, &DramaDialogBase::dispatchClick);

 private:
  void dispatchClick(rt::Event& e) { onClick(e); }
};

// Background pictures of views 2 and 4.
class DramaBackground {
 public:
  // Shows bg for owner (see above); an empty bg does nothing.
  void set(VFlashLayer& owner, const std::string& bg);
  // Takes the GPU-side picture away (disposed).
  void hideGpu();
  const std::shared_ptr<VUXImageLoader>& gpu() const { return _bgStarling; }

 private:
  std::shared_ptr<VUXImageLoader> _bgStarling;
};

class DramaDialogView1 : public DramaDialogBase {
 public:
  static constexpr const char* SYMBOL = "vux.game.view.drama.DramaType1";
  DramaDialogView1();

  void setInfo(const rt::Value& info) override;
  void hide() override;

  bool hasTween() const { return _hasTween; }
  bool listening() const { return _listening; }
  const std::shared_ptr<fl::DisplayObjectContainer>& titleMC() const { return _titleMC; }
  const std::shared_ptr<fl::TextField>& speakerNameTxt() const { return _speakerNameTxt; }
  const std::shared_ptr<fl::DisplayObject>& topBar() const { return _topBar; }
  const std::shared_ptr<fl::DisplayObject>& bottomBar() const { return _bottomBar; }

 protected:
  void onClick(rt::Event& e) override;
  void onDispose() override;

 private:
  void killTweens();
  void finishHide();

  std::shared_ptr<fl::DisplayObjectContainer> _titleMC;
  std::shared_ptr<fl::TextField> _speakerNameTxt;
  std::shared_ptr<fl::DisplayObject> _topBar, _bottomBar;
  bool _hasTween = false;
  bool _hiding = false;
  rt::TimerHandle _tid;
  std::shared_ptr<tw::TweenLite> _delay, _topTween, _bottomTween, _contentFade, _speakerFade, _titleMove;
};

class DramaDialogView2 : public DramaDialogBase {
 public:
  explicit DramaDialogView2(const std::string& className);
  ~DramaDialogView2() override;

  void setInfo(const rt::Value& info) override;
  void hide() override;
  void next();

  bool leftSide() const { return _left; }
  const std::shared_ptr<DramaHeadLoader>& headPic() const { return _headPic; }
  const std::shared_ptr<fl::TextField>& title() const { return _title; }
  const std::shared_ptr<fl::TextField>& speakNameTxt() const { return _speakNameTxt; }
  const DramaBackground& background() const { return _bg; }
  // How many times the head picture was placed (each newly shown picture once).
  int headPlacements() const { return _headPlacements; }

 protected:
  void onClick(rt::Event& e) override;
  void onDispose() override;

 private:
  void placeHead();

  std::string _className;
  bool _left = false;
  std::shared_ptr<fl::TextField> _speakNameTxt, _title;
  std::shared_ptr<DramaHeadLoader> _headPic;
  bool _nextd = false;
  int _headPlacements = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  DramaBackground _bg;
};

class DramaDialogView3 : public DramaDialogBase {
 public:
  static constexpr const char* SYMBOL = "vux.game.view.drama.DramaType4";
  DramaDialogView3();
  void setInfo(const rt::Value& info) override;
  void hide() override;

 protected:
  void onClick(rt::Event& e) override;
};

class DramaDialogView4 : public DramaDialogBase {
 public:
  static constexpr const char* SYMBOL = "vux.game.view.drama.DramaType5";
  DramaDialogView4();
  void setInfo(const rt::Value& info) override;
  void hide() override;
  void next();
  const DramaBackground& background() const { return _bg; }
  const std::shared_ptr<fl::TextField>& title() const { return _title; }

 protected:
  void onClick(rt::Event& e) override;
  void onDispose() override;

 private:
  std::shared_ptr<fl::TextField> _title;
  bool _nextd = false;
  DramaBackground _bg;
};

class DramaDialogView5 : public DramaDialogBase {
 public:
  static constexpr const char* SYMBOL = "vux.game.view.drama.DramaType6";
  DramaDialogView5();
  void setInfo(const rt::Value& info) override;
  void next();

 protected:
  void onClick(rt::Event& e) override;

 private:
  bool _nextd = false;
};
