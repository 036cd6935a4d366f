// The arena draft's screen (GPU, the sprite "spr_main" of the art "arena"): three dealt cards, one
// picked per round, the strip of picked cards and the summary per card group.
//
// A round: the three faces are filled and their pictures preloaded (local files only), the wait
// overlay leaves, and on the next turn the entry animation runs (a rare card, rarity 4 or 5, flares
// and is revealed by a growing clip rectangle; others slide to their dealt frame); picks are allowed
// once the right slot's animation ends. A pick sends "main.arenaHandler.draw" and stays allowed while
// it is out; an accepted one plays the slot's pick run, adds the card to the pool, and either asks the
// next round (the unpicked slots leave first) or, at twelve, enters the deck editor with the picks.
//
// An offer of fewer than three ids is not shown: the overlay leaves, the screen logs it and refuses
// picks; only the close button works. Replies, timers, clip ends and tweens after disposal do nothing;
// disposal releases one reference to the art library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fl/Geom.h"
#include "gpu/Event.h"
#include "pvp/ArenaDraft.h"
#include "ui/VUXSprite.h"

class GpuCardFace;
class SwfButton;
class SwfMovieClip;
class SwfSprite;
class VUXList;
namespace gpu {
class TextField;
class Tween;
}  // namespace gpu
namespace tqv {
class Button;
}

class ArenaDrawView : public VUXSprite {
 public:
  static constexpr const char* LIBRARY = "arena";
  static constexpr const char* SOUND_RARE = "card_draw";
  static constexpr double kFaceScale = 0.55, kRevealSeconds = 0.8, kRevealWidth = 430, kRevealHeight = 650,
                          kRevealBottom = 620;
  // Frames of the three slot clips (left, middle, right).
  static constexpr std::array<int, 3> kDealtFrame{13, 17, 21}, kRareFrame{12, 16, 20}, kPickFrom{13, 17, 21},
      kPickTo{31, 35, 39}, kLeaveFrom{31, 35, 39};

  // Builds the screen at once; the art library must be loaded (missing parts are logged and left out).
  static std::shared_ptr<ArenaDrawView> create(const rt::Value& cardlist, const std::string& requestUrl,
                                               unsigned progress, const rt::Value& drawList);
  ArenaDrawView(rt::Value cardlist, std::string requestUrl, unsigned progress, rt::Value drawList);
  ~ArenaDrawView() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  void dispose() override;

  // The clip rectangle heights of the three faces, driven by the reveal tweens: the setter moves the
  // rectangle's top to 620 minus its current height, then stores the new height.
  double cardviewLClipRectHeight() const { return _slots[0].clip.height; }
  void cardviewLClipRectHeight(double v) { setClipHeight(0, v); }
  double cardviewMClipRectHeight() const { return _slots[1].clip.height; }
  void cardviewMClipRectHeight(double v) { setClipHeight(1, v); }
  double cardviewRClipRectHeight() const { return _slots[2].clip.height; }
  void cardviewRClipRectHeight(double v) { setClipHeight(2, v); }

  // Closes the draft (the module leaves); with an event the click sound plays first.
  void _onCloseClicked(gpu::Event* event = nullptr);

  // For tests and the owner.
  bool allowSubmit() const { return _allowSubmit; }
  unsigned drawCount() const { return _drawCount; }
  const rt::Value& drawList() const { return _drawList; }
  const ArenaPool& pool() const { return _pool; }
  const std::shared_ptr<SwfSprite>& main() const { return _main; }
  const std::shared_ptr<VUXList>& list() const { return _list; }
  const std::shared_ptr<VUXList>& hintList() const { return _hintList; }
  const std::shared_ptr<gpu::TextField>& progressTF() const { return _progressTF; }
  const std::shared_ptr<gpu::TextField>& totalLevelTF() const { return _totalLevelTF; }
  const std::shared_ptr<SwfMovieClip>& slide(int i) const { return _slots[i].slide; }
  const std::shared_ptr<SwfMovieClip>& fireS(int i) const { return _slots[i].fireS; }
  const std::shared_ptr<SwfMovieClip>& fireA(int i) const { return _slots[i].fireA; }
  const std::shared_ptr<GpuCardFace>& face(int i) const { return _slots[i].face; }
  const std::shared_ptr<gpu::Tween>& revealTween(int i) const { return _slots[i].tween; }
  const std::shared_ptr<SwfMovieClip>& hintPanel() const { return _hintPanel; }
  const std::shared_ptr<tqv::Button>& clickLayerHint() const { return _clickLayerHint; }

 private:
  struct Slot {
    std::shared_ptr<SwfMovieClip> slide, fireS, fireA;
    std::shared_ptr<GpuCardFace> face;
    std::shared_ptr<gpu::Tween> tween;
    fl::Rectangle clip{0, 0, 0, 0};
    double rarity = 0;
  };

  template <class F>
  std::function<void()> guarded(F f);
  void initView();
  void setClipHeight(int slot, double v);
  void _refreshCardlistView(const rt::Value& cardlist);
  void _refreshProgress();
  void _playEntryAnimation(std::function<void()> cb);
  void _playLeaveAnimation(std::function<void()> cb);
  void _tweenClipRect(int slot, std::function<void()> cb);
  void _removeTween(int slot, const std::function<void()>& cb);
  void _queryNextCardlist();
  void onSelect(int slot);
  void onDrawReply(int slot, uint32_t cardid, const rt::Value& reply);
  void afterPick(uint32_t cardid);
  void onCardView(int slot);
  void showPool();
  void _onSelectButtonClick(gpu::Event& e);
  void _onCardViewClick(gpu::Event& e);
  void _onHintButtonClick(gpu::Event&);
  void _onCloseHintButtonClick(gpu::Event&);
  void _onHintPanelClick(gpu::Event& e) { _onCloseHintButtonClick(e); }
  void onCloseButton(gpu::Event& e) { _onCloseClicked(&e); }
  void playRareSound();

  rt::Value _cardlist;
  std::string _requestUrl;
  unsigned _drawCount = 0;
  rt::Value _drawList;
  std::optional<std::array<uint32_t, 3>> _offer;
  ArenaPool _pool;
  bool _allowSubmit = false, _disposed = false;
  int _selectedSlot = -1;
  std::array<Slot, 3> _slots;
  std::shared_ptr<SwfSprite> _main, _hintMc;
  std::shared_ptr<SwfButton> _closeBtn, _hintBtn, _closeHintBtn;
  std::array<std::shared_ptr<SwfButton>, 3> _selectBtns;
  std::shared_ptr<SwfMovieClip> _hintPanel;
  std::shared_ptr<VUXList> _list, _hintList;
  std::shared_ptr<gpu::TextField> _progressTF, _totalLevelTF;
  std::shared_ptr<tqv::Button> _clickLayerHint;

  gpu::EventListener _onClose = gpu::EventListener::bind(this, &ArenaDrawView::onCloseButton);
  gpu::EventListener _onSelect = gpu::EventListener::bind(this, &ArenaDrawView::_onSelectButtonClick);
  gpu::EventListener _onFace = gpu::EventListener::bind(this, &ArenaDrawView::_onCardViewClick);
  gpu::EventListener _onHint = gpu::EventListener::bind(this, &ArenaDrawView::_onHintButtonClick);
  gpu::EventListener _onCloseHint = gpu::EventListener::bind(this, &ArenaDrawView::_onCloseHintButtonClick);
  gpu::EventListener _onHintPanel = gpu::EventListener::bind(this, &ArenaDrawView::_onHintPanelClick);
};
