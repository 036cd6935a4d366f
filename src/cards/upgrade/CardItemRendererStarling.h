// One row of the GPU card lists of the workshop screens (upgrade, awakening, decomposition): portrait,
// name plate by rarity, race(s), element and rarity pictures, leadership and power, the star row for
// the level, the experience bar, the awakened and VIP marks, and the chosen background. Built once on
// initialisation from the symbol "spr_item" of "card_upgrade_item"; every redraw sets every part from
// the record (a Card with the screen's `isSelected` and `onSelect`), since the list recycles rows.
//
// A tap on the selection area (x 140..690) flips `isSelected`, then calls the record's `onSelect`
// (new state, record) and plays the click sound, unless the list scrolled during that touch; a tap on
// the portrait (x 0..140) opens the card detail. Redraws never call `onSelect`. Ids enter picture and
// text-key names only as whole numbers; a portrait path must be a content key. The row flattens after
// every change. A disposed row takes no further picture answer or tap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "ui/VUXListItem.h"

class Card;
class SwfMovieClip;
class SwfScale9Image;
class SwfSprite;
class VUXImageLoader;
namespace fl {
class Sprite;
}
namespace gpu {
class Image;
class TextField;
}  // namespace gpu
namespace tqv {
class Button;
}

class CardItemRendererStarling : public VUXListItem {
 public:
  static constexpr unsigned MAX_LEVEL_STARS = 5;
  static constexpr double GREY_STAR_DIST = 30;
  static constexpr double kRowHeight = 130;
  static constexpr double kSelectX = 140, kSelectWidth = 550, kAvatarWidth = 140;
  // Where the list stands in its view.
  static constexpr double kListX = 272, kListY = 88;

  CardItemRendererStarling();
  ~CardItemRendererStarling() override;

  void refreshData() override;
  void dispose() override;

  // A display-list sprite over the selection area of a row at the list's top (placed once).
  std::shared_ptr<fl::Sprite> GetClickLayer() const;

  // The record shown, or null.
  std::shared_ptr<Card> record() const;

  const std::shared_ptr<SwfSprite>& contentSprite() const { return _contentSprite; }
  const std::shared_ptr<gpu::Image>& starBar() const { return _starBarMC; }
  const std::shared_ptr<gpu::Image>& starBarMax() const { return _starBarMaxMC; }
  const std::vector<std::shared_ptr<gpu::Image>>& greyStars() const { return _greyStarArray; }
  const std::vector<std::shared_ptr<gpu::Image>>& lightStars() const { return _lightStarArray; }
  const std::shared_ptr<SwfScale9Image>& background() const { return _background; }
  const std::shared_ptr<SwfScale9Image>& selectedBg() const { return _selectedBg; }
  const std::shared_ptr<gpu::Image>& awakenIcon() const { return _awakenIcon; }
  const std::shared_ptr<gpu::Image>& vipIcon() const { return _vipIcon; }
  const std::shared_ptr<SwfMovieClip>& valueLabel() const { return _valueLabel; }
  const std::shared_ptr<gpu::Image>& nameS() const { return _nameS; }
  const std::shared_ptr<gpu::Image>& nameA() const { return _nameA; }
  const std::shared_ptr<gpu::Image>& nameBCD() const { return _nameBCD; }
  const std::shared_ptr<VUXImageLoader>& avatarImg() const { return _avatarImg; }
  const std::shared_ptr<SwfSprite>& rarityPos() const { return _rarityPos; }
  const std::shared_ptr<SwfSprite>& elementMC() const { return _elementMC; }
  const std::shared_ptr<gpu::TextField>& cardNameField() const { return _cardNameField; }
  const std::shared_ptr<gpu::TextField>& groupNameTF() const { return _groupNameTF; }
  const std::shared_ptr<gpu::TextField>& leadershipField() const { return _leadershipField; }
  const std::shared_ptr<gpu::TextField>& powerField() const { return _powerField; }
  const std::shared_ptr<tqv::Button>& clickLayer() const { return _clickLayer; }
  const std::shared_ptr<tqv::Button>& clickLayer2() const { return _clickLayer2; }

 protected:
  void initialize() override;
  void _init();

 private:
  void _onClickLayerClicked(gpu::Event& e);
  void _onCardAvatarClicked(gpu::Event& e);
  void _onImageLoaded(gpu::Event& e);
  // The chosen (unchecked → checked) and unchosen states; with fromTap the record's onSelect is called
  // and the click sound plays.
  void _onUncheckedClicked(bool fromTap = false);
  void _onCheckedClicked(bool fromTap = false);
  void setChosen(bool chosen, bool fromTap);
  void refreshStars(long long level, long long maxLevel);
  // The library image named name into holder (its old children removed, not disposed) when name is
  // not the one remembered.
  void replacePicture(const std::shared_ptr<SwfSprite>& holder, std::string& remembered, const std::string& name);

  std::shared_ptr<SwfSprite> _contentSprite;
  std::shared_ptr<gpu::Image> _starBarMC, _starBarMaxMC;
  std::vector<std::shared_ptr<gpu::Image>> _greyStarArray, _lightStarArray;
  std::shared_ptr<SwfScale9Image> _background, _selectedBg;
  std::shared_ptr<gpu::Image> _awakenIcon, _vipIcon;
  std::shared_ptr<SwfMovieClip> _valueLabel;
  std::shared_ptr<gpu::Image> _nameS, _nameA, _nameBCD;
  std::shared_ptr<VUXImageLoader> _avatarImg;
  std::shared_ptr<SwfSprite> _rarityPos, _elementMC;
  std::shared_ptr<gpu::TextField> _cardNameField, _groupNameTF, _leadershipField, _powerField;
  unsigned _loopCount = 0;
  std::string _attrImageName, _rarityImageName;
  std::shared_ptr<tqv::Button> _clickLayer, _clickLayer2;
  bool _built = false, _disposed = false;

  gpu::EventListener _onSelectTap = gpu::EventListener::bind(this, &CardItemRendererStarling::_onClickLayerClicked);
  gpu::EventListener _onAvatarTap = gpu::EventListener::bind(this, &CardItemRendererStarling::_onCardAvatarClicked);
  gpu::EventListener _onPicture = gpu::EventListener::bind(this, &CardItemRendererStarling::_onImageLoaded);
};
