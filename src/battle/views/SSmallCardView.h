// The small card face on the GPU layer (art library "smallcard", sprite "spr_smallcard"): the card art,
// race, element and rarity icons, the star row, leadership and power and the experience bar, filled
// from a card record. Icons and stars are rebuilt only when their names or level values change; the
// face is flattened after each refresh and after its art loads.
//
// Outside values are checked before use: group, element and rarity ids enter picture names only as
// whole numbers (else that icon is left out, logged); the art path must be a content key (else the
// placeholder stays, logged); the star row is capped at kMaxStars; a card without `exp` counts 0.
// A missing symbol is logged and its part left out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gpu/DisplayObject.h"
#include "gpu/Event.h"

class Card;
class SwfSprite;
class VUXImageLoader;
namespace gpu {
class Image;
class TextField;
}
namespace tqv {
class Button;
}

class SSmallCardView : public gpu::Sprite {
 public:
  static constexpr const char* LIBRARY = "smallcard";
  static constexpr int kMaxStars = 20;
  // Where a loose race picture is cut for a two-race card: 43 of its 94 points.
  static constexpr double kLooseRaceWidth = 94, kLooseRaceCut = 0.4574468085106383;

  SSmallCardView();
  ~SSmallCardView() override;

  virtual void _initView();
  virtual void refreshWithData(const std::shared_ptr<Card>& cardInfo = nullptr);
  virtual void _refreshDoubleRace();
  virtual void _onImageLoaded();
  virtual void setCardStarLevel(int levelValue, int maxValue);
  virtual std::shared_ptr<Card> cardinfo() const { return _cardinfo; }
  virtual void cardinfo(const std::shared_ptr<Card>& v) { _cardinfo = v; }
  void dispose() override;

  const std::shared_ptr<SwfSprite>& contentSprite() const { return _contentSprite; }
  const std::shared_ptr<VUXImageLoader>& cardImage() const { return cardImage_; }
  const std::shared_ptr<SwfSprite>& attrImage() const { return attrImage_; }
  const std::shared_ptr<SwfSprite>& raceImage() const { return raceImage_; }
  const std::shared_ptr<SwfSprite>& rarityImage() const { return rarityImage_; }
  const std::shared_ptr<SwfSprite>& starContainer() const { return starContainer_; }
  const std::shared_ptr<gpu::TextField>& leadershipText() const { return leadershipText_; }
  const std::shared_ptr<gpu::TextField>& powerText() const { return powerText_; }
  const std::shared_ptr<gpu::Image>& fullExpBar() const { return _fullExpBar; }
  const std::shared_ptr<gpu::Image>& normalExpBar() const { return _normalExpBar; }
  const std::vector<std::shared_ptr<gpu::Image>>& imageStarArr() const { return _imageStarArr; }
  const std::string& raceImageName() const { return _raceImageName; }
  const std::string& raceImageName2() const { return _raceImageName2; }
  const std::string& attrImageName() const { return _attrImageName; }
  const std::string& rarityImageName() const { return _rarityImageName; }
  bool isInGuideLevel() const { return _isInGuideLevel; }
  const std::shared_ptr<tqv::Button>& clickLayer() const { return clickLayer_; }

 protected:
  void onArtLoaded(gpu::Event&) { _onImageLoaded(); }
  // A loose race picture "group_s" + id + ".png" (no placeholder); cut from..to of 94 once loaded when
  // asked (from < 0: not cut).
  std::shared_ptr<VUXImageLoader> looseRace(long long groupId, double from, double to);

  std::shared_ptr<SwfSprite> _contentSprite;
  std::shared_ptr<Card> _cardinfo;
  std::shared_ptr<VUXImageLoader> cardImage_;
  std::shared_ptr<SwfSprite> attrImage_, raceImage_, rarityImage_, starContainer_;
  std::shared_ptr<gpu::TextField> leadershipText_, powerText_;
  std::vector<std::shared_ptr<gpu::Image>> _imageStarArr;
  std::shared_ptr<gpu::Image> _fullExpBar, _normalExpBar;
  std::string _raceImageName, _raceImageName2, _attrImageName, _rarityImageName;
  // The race ids behind the stored names (loose pictures are named by id).
  long long _raceId = 0, _raceId2 = 0;
  double _levelvalue, _maxLevelValue;
  bool _isInGuideLevel = false;
  std::shared_ptr<tqv::Button> clickLayer_;
  gpu::EventListener _onArt = gpu::EventListener::bind(this, &SSmallCardView::onArtLoaded);
};
