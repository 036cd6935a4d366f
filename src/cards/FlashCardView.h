// The big card face on the display list (symbol "bigCard.info" of "card.swf"): art, border, race,
// attribute and rarity icons, name with its glow, leadership and power, and the star row; or a reward
// pack (coins, fragments, diamonds, emblem tickets) with its badge and count. Built on its first arrival
// on the stage; refreshing a face not built yet is logged with the caller and does nothing. Ids enter
// picture and text-key names only as whole numbers (else no icon, logged); `originpic` must be a content
// key (else the placeholder stays, logged). The guide flag is read once, at construction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rewards/CardFaces.h"
#include "rewards/FaceRules.h"

class VFlashImageLoader;

class FlashCardView : public CardView {
 public:
  static constexpr const char* LIBRARY = "card.swf";
  static constexpr int kPoolSize = 5;

  explicit FlashCardView(const rt::Value& params = nullptr);

  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override;
  // Shows a reward pack: a kind, one separator character and a count ("coin:500").
  virtual void refreshWithAwardData(const std::string& awardData);
  virtual std::shared_ptr<fl::MovieClip> initial(const std::shared_ptr<fl::MovieClip>& card);
  // maxValue stars of which the first levelValue are lit; at most 5 of each kind (more is logged).
  virtual void setCardStarLevel(int levelValue, int maxValue);
  virtual void removeAllStars();
  virtual void setCardTextColor(double rarity);
  virtual void setCardImageNameText(const std::string& cardType);
  virtual void setFightValueText(const std::string& fightValue);
  virtual void setPowerValueText(const std::string& powerValue);
  std::string getSkillText() const override;
  std::string getGroupSkillText() const override;

  std::shared_ptr<fl::TextField> fightValueText() const override { return _fightValueText; }
  std::shared_ptr<fl::TextField> powerValueText() const override { return _powerValueText; }
  const std::shared_ptr<fl::TextField>& cardImageNameText() const { return _cardImageNameText; }
  const std::shared_ptr<fl::MovieClip>& cardContentMC() const { return _cardContentMC; }
  const std::shared_ptr<VFlashImageLoader>& cardImage() const { return _cardImage; }
  const std::shared_ptr<VFlashImageLoader>& raceImage() const { return _races.single; }
  const std::shared_ptr<VFlashImageLoader>& attrImage() const { return _attrImage; }
  const std::shared_ptr<VFlashImageLoader>& rarityImage() const { return _rarityImage; }
  const std::shared_ptr<VFlashImageLoader>& borderImage() const { return _borderImage; }
  const std::shared_ptr<fl::Sprite>& doubleRaceContainer() const { return _races.pair; }
  const std::shared_ptr<VFlashImageLoader>& raceImage1() const { return _races.left; }
  const std::shared_ptr<VFlashImageLoader>& raceImage2() const { return _races.right; }
  const std::shared_ptr<fl::MovieClip>& fightIconMC() const { return _fightIconMC; }
  const std::shared_ptr<fl::MovieClip>& powerIconMC() const { return _powerIconMC; }
  const std::shared_ptr<fl::MovieClip>& moneyMc() const { return _moneyMc; }
  const std::shared_ptr<fl::Sprite>& starContainer() const { return _starContainer; }
  bool isInGuideLevel() const { return _isInGuideLevel; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  // Whether the face is built; logs the caller when not.
  bool built(const char* caller) const;

  std::shared_ptr<fl::MovieClip> _cardContentMC;
  std::shared_ptr<VFlashImageLoader> _cardImage, _attrImage, _rarityImage, _borderImage;
  facerules::RaceIcons _races;  // the one-race picture and, once needed, the two-race pair
  std::shared_ptr<fl::TextField> _cardImageNameText, _powerValueText, _fightValueText;
  std::shared_ptr<fl::MovieClip> _fightIconMC, _powerIconMC, _moneyMc;
  std::vector<std::shared_ptr<fl::DisplayObject>> _solidStarArr, _emptyStarArr;
  std::shared_ptr<fl::Sprite> _starContainer;
  bool _isInGuideLevel = false;
};
