// One cell of the fragment compose list: the entry's head picture, name, fragment price, rarity look (A
// for rarity 4, S for rarity 5), selection backdrop, VIP mark, and a lock over S entries while composing
// S cards is not open (a VIP entry is never locked). Taps on the zone right of the picture go to the
// record's onSelect (with the record still carrying its old mark) and flip the mark; the picture opens the
// card's detail; the lock, which lies above the tap zone, explains itself. The art is "card.fragment.item"
// of "fragment.swf", which the fragment module has loaded.
#pragma once

#include <memory>
#include <vector>

#include "rt/Event.h"
#include "ui/CListItemRender.h"

class VFlashImageLoader;
namespace fl {
class DisplayObject;
class MovieClip;
class Sprite;
class TextField;
}

class CardFragmentRenderer : public CListItemRender {
  KESTROVE_CLASS(CardFragmentRenderer, CListItemRender, "kestrove.cards.workshop")
 public:
  static constexpr const char* LIBRARY = "fragment.swf";
  static constexpr const char* SYMBOL = "card.fragment.item";
  static constexpr const char* HEAD_PLACEHOLDER = "card_head_0000.png";
  static constexpr double kTapX = 130, kTapWidth = 243, kTapHeight = 175;

  void refreshData() override;
  void destroy() override;

  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }
  const std::shared_ptr<fl::Sprite>& clickLayer() const { return _clickLayer; }
  const std::shared_ptr<VFlashImageLoader>& imageLoader() const { return _imageLoader; }
  const std::shared_ptr<fl::MovieClip>& locked() const { return _locked; }
  const std::shared_ptr<fl::TextField>& itemNameTF() const { return _itemNameTF; }
  const std::shared_ptr<fl::TextField>& fragmentTF() const { return _fragmentTF; }

  void _onItemSelect();
  void _onCardImageClick();
  void _onCardLockImageClick();

 protected:
  void onInitialize() override;
  void onDispose() override;
  void _init();
  void _setRarityAndNameMC(bool isRarityS);
  void _showSelection(bool selected);
  void _listen(const std::shared_ptr<fl::DisplayObject>& target, rt::EventListener listener);

  std::shared_ptr<fl::MovieClip> _itemMC, _background, _selectedBg, _rarityA, _rarityS, _nameBgA, _nameBgS,
      _avatarPos, _viplogo, _locked;
  std::shared_ptr<fl::TextField> _itemNameTF, _fragmentTF;
  std::shared_ptr<VFlashImageLoader> _imageLoader;
  std::shared_ptr<fl::Sprite> _clickLayer;

 private:
  std::vector<std::pair<std::shared_ptr<fl::DisplayObject>, rt::EventListener>> _listeners;
};
