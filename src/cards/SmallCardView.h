// The thumbnail card face on the display list (symbol "smallcard.info" of "card.swf"): the thumbnail,
// border by rarity, race (or two-race) and attribute icons, leadership and power, the level stars and
// the experience bar; no name. Built on its first arrival on the stage; refreshing a face not built yet
// is logged and does nothing. Ids enter picture names only as whole numbers (else that icon stays as it
// is, logged); the thumbnail must be a content key (else the placeholder, logged); at most kMaxStars stars.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rewards/FaceRules.h"
#include "ui/VFlashLayer.h"

namespace fl {
class TextField;
}  // namespace fl

class SmallCardView : public VFlashLayer {
 public:
  static constexpr const char* LIBRARY = "card.swf";
  static constexpr int kMaxStars = 20;

  SmallCardView();

  // Shows the card; null keeps what the face shows.
  virtual void refreshWithData(const std::shared_ptr<Card>& cardInfo = nullptr);
  // Fits the pictures and fields into an instance of the small symbol and answers it.
  virtual std::shared_ptr<fl::MovieClip> initial(const std::shared_ptr<fl::MovieClip>& card);
  // Replaces the stars: maxValue of them (at most kMaxStars), the first levelValue lit; a row longer than
  // the face has room for is drawn closer, inside the face.
  virtual void setCardStarLevel(int levelValue, int maxValue);
  virtual void setFightValueText(const std::string& fightValue);
  virtual void setPowerValueText(const std::string& powerValue);
  void dispose() override;

  std::shared_ptr<Card> cardinfo() const { return _cardinfo; }
  const std::shared_ptr<fl::MovieClip>& cardContentMC() const { return _cardContentMC; }
  const std::shared_ptr<VFlashImageLoader>& cardImage() const { return _cardImage; }
  const std::shared_ptr<VFlashImageLoader>& raceImage() const { return _races.single; }
  const std::shared_ptr<VFlashImageLoader>& attrImage() const { return _attrImage; }
  const std::shared_ptr<VFlashImageLoader>& rarityImage() const { return _rarityImage; }
  const std::shared_ptr<fl::Sprite>& doubleRaceContainer() const { return _races.pair; }
  const std::shared_ptr<VFlashImageLoader>& raceImage1() const { return _races.left; }
  const std::shared_ptr<VFlashImageLoader>& raceImage2() const { return _races.right; }
  const std::shared_ptr<fl::TextField>& fightValueText() const { return _fightValueText; }
  const std::shared_ptr<fl::TextField>& powerValueText() const { return _powerValueText; }
  const std::vector<std::shared_ptr<fl::DisplayObject>>& imageStarArr() const { return _imageStarArr; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  void refreshExperience(const Card& card);

  std::shared_ptr<Card> _cardinfo;
  std::shared_ptr<fl::MovieClip> _cardContentMC;
  std::shared_ptr<VFlashImageLoader> _cardImage, _attrImage, _rarityImage;
  facerules::RaceIcons _races;  // the one-race picture and, once needed, the two-race pair
  std::shared_ptr<fl::TextField> _powerValueText, _fightValueText;
  std::vector<std::shared_ptr<fl::DisplayObject>> _imageStarArr;
};
