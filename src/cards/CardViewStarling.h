// The big card face on the GPU layer (sprite "spr_bigcard" of the art library "smallcard", built in the
// constructor): art, border, race, attribute and rarity icons from the library (race pictures the
// library lacks come from files), name with its glow, leadership and power, and the star row; or a
// reward pack with its badge. A transparent button (clickLayer) lies over the whole face.
//
// Without the library the face stays empty (logged) with its clickLayer, and refreshes do nothing. A
// library image named from card data that the library lacks is logged and its place left empty. Ids
// enter image and picture names only as whole numbers (else no icon, logged); `originpic` must be a
// content key (else the placeholder stays, logged); the star row is capped at kMaxStars. Emptying a
// position disposes what it held (picture loaders release their textures; their late answers are
// dropped).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fl/Geom.h"
#include "ui/VUXSprite.h"

class Card;
class SwfSprite;
class SwfImage;
class SwfMovieClip;
class VUXImageLoader;
namespace gpu {
class TextField;
class Image;
}  // namespace gpu
namespace tqv {
class Button;
}

class CardViewStarling : public VUXSprite {
 public:
  static constexpr const char* LIBRARY = "smallcard";
  static constexpr double kFaceWidth = 415;
  static constexpr int kMaxStars = 20;
  // A race picture file is cut at half of this width.
  static constexpr double kRaceFileWidth = 98;

  CardViewStarling();

  virtual void _initView();
  virtual void refreshWithData(const std::shared_ptr<Card>& cardInfo = nullptr);
  // A reward pack: a kind, one separator character and a count ("coin:500").
  virtual void refreshWithAwardData(const std::string& awardData);
  virtual void _refreshDoubleRace();
  virtual void _setCardTextColor(double rarity);
  virtual void _setCardStarLevel(int level, int maxLevel);
  virtual std::string getSkillText() const;
  virtual std::string getGroupSkillText() const;
  // The stage position of the first grey star; none before any card, when the card's level is not
  // below its `maxlevel`, or when the row has no star there.
  virtual std::optional<fl::Point> GetFirstGreyStarPostion() const;

  std::shared_ptr<tqv::Button> clickLayer;

  const std::shared_ptr<SwfSprite>& contentSprite() const { return _contentSprite; }
  const std::shared_ptr<VUXImageLoader>& cardImage() const { return _cardImage; }
  const std::shared_ptr<gpu::TextField>& cardNameTF() const { return _cardNameTF; }
  const std::shared_ptr<gpu::TextField>& fightValueTF() const { return _fightValueTF; }
  const std::shared_ptr<gpu::TextField>& powerValueTF() const { return _powerValueTF; }
  const std::shared_ptr<SwfImage>& fightImage() const { return _fightImage; }
  const std::shared_ptr<SwfImage>& powerImage() const { return _powerImage; }
  const std::shared_ptr<SwfSprite>& awardSprite() const { return _awardSprite; }
  const std::shared_ptr<gpu::TextField>& awardValueTF() const { return _awrdValueTF; }
  const std::shared_ptr<SwfSprite>& starContainer() const { return _starContainer; }
  // A named position of the face ("cardBorderPos", "raceImagePos", "rarityImagePos", "cardAttrPos").
  std::shared_ptr<SwfSprite> position(const std::string& name) const;
  const std::string& raceImageName() const { return _raceImageName; }
  const std::string& raceImageName2() const { return _raceImageName2; }

 protected:
  // The library image into the position (emptied first, its content disposed); a missing image is
  // logged and leaves the position empty.
  void placeImage(const std::shared_ptr<SwfSprite>& pos, const std::string& name);
  // A loader of a race picture file; cut from..to of kRaceFileWidth once loaded (from < 0: not cut).
  std::shared_ptr<VUXImageLoader> raceFile(long long groupId, double from, double to);
  void showParts(bool shown);

  std::shared_ptr<SwfSprite> _contentSprite;
  std::shared_ptr<VUXImageLoader> _cardImage;
  std::shared_ptr<gpu::TextField> _cardNameTF, _fightValueTF, _powerValueTF;
  std::shared_ptr<SwfImage> _fightImage, _powerImage;
  std::shared_ptr<SwfSprite> _awardSprite;
  std::shared_ptr<gpu::TextField> _awrdValueTF;
  std::shared_ptr<SwfSprite> _starContainer;
  std::shared_ptr<Card> _cardinfo;
  std::string _raceImageName, _raceImageName2;
  long long _raceId = 0, _raceId2 = 0;
  double _faceWidth = kFaceWidth;
};
