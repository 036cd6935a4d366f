// The card library's list: one full-width row (960 x 137) a line, 4 to 25 recycled rows.
//
// A row (CardLibraryUnit) shows one owned record: picture, name, races, attribute and rarity icons,
// leadership and power, level stars (at most MAX_STARS), the experience bar (exp / needexp within 0..1,
// full when needexp is 0, negative or missing, or at the top level) and the awakened look; its
// upgrade and awaken buttons follow the card's state and are hidden in sell mode and while card
// upgrading is locked. A picture tap opens the card detail (showUpgrade off in sell mode). In sell mode
// a tap area over the row flips the record's mark and sends "KSellCardSelect" with the record; hero,
// deck and VIP cards show why they cannot be sold (the first two) and take no mark, silently.
#pragma once

#include <memory>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/CListBase.h"
#include "ui/CListItemRender.h"

class Card;
class VFlashImageLoader;
namespace fl {
class MovieClip;
class Sprite;
class TextField;
class InteractiveObject;
class SymbolClass;
}  // namespace fl

class CardLibraryUnit : public CListItemRender {
  KESTROVE_CLASS(CardLibraryUnit, CListItemRender, "vuxt.game.ui.cardLib")
 public:
  static constexpr const char* SELECT_EVENT = "KSellCardSelect";
  static constexpr int MAX_STARS = 20;
  CardLibraryUnit();

  // The share of the experience bar: exp / needexp within 0..1 below the top level; 1 at the top level or
  // without a positive needexp.
  static double expRatio(int level, int maxLevel, double exp, double needexp);
  struct Buttons {
    bool upgrade, awaken;
  };
  // Which buttons a row shows.
  static Buttons buttonsFor(bool sellMode, bool unlocked, bool awakened, bool top, bool hasAwakenedForm);

  void refreshData() override;
  void destroy() override;
  void changeToSellMode();
  void changeToDefaultMode();
  std::shared_ptr<fl::DisplayObject> GetUpgradeButton() const;

  // For tests and callers.
  bool sellMode() const { return _sellMode; }
  const std::shared_ptr<fl::MovieClip>& item() const { return _item; }
  const std::vector<std::shared_ptr<fl::DisplayObject>>& stars() const { return _imageStarArray; }
  double barWidth() const;
  double starBarInitWidth() const { return _starBarInitWidth; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  const std::shared_ptr<fl::Sprite>& clickLayer() const { return _clickLayer; }
  std::shared_ptr<fl::DisplayObject> part(const char* name) const;
  void tapInSellMode();
  void tapPicture();

 protected:
  void onInitialize() override;

 private:
  void applySellState();
  void onUpgrade(rt::Event& e);
  void onAwaken(rt::Event& e);
  void onPicture(rt::Event& e);
  void onTap(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _item;
  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<fl::InteractiveObject> _upgradeBtn, _awakeBtn;
  std::shared_ptr<fl::DisplayObject> _selectedBg, _itemBackgroud, _awakenIcon, _cardtip;
  std::shared_ptr<fl::TextField> _cardNameText, _groupNameTF, _fightValueText, _powerValueText, _tipText;
  std::shared_ptr<VFlashImageLoader> _cardImage, _attrImage, _cardRarityRankImage;
  std::shared_ptr<fl::SymbolClass> _imageStarCls, _imageEmptyStarCls;
  std::vector<std::shared_ptr<fl::DisplayObject>> _imageStarArray;
  std::shared_ptr<fl::DisplayObject> _starBar, _barMask;
  double _starBarInitWidth = 0;
  bool _sellMode = false;
  std::shared_ptr<fl::Sprite> _clickLayer;
  rt::EventListener _onUpgrade = rt::EventListener::bind(this, &CardLibraryUnit::onUpgrade);
  rt::EventListener _onAwaken = rt::EventListener::bind(this, &CardLibraryUnit::onAwaken);
  rt::EventListener _onPicture = rt::EventListener::bind(this, &CardLibraryUnit::onPicture);
  rt::EventListener _onTap = rt::EventListener::bind(this, &CardLibraryUnit::onTap);
};

class CardLibraryList : public CListBase {
 public:
  explicit CardLibraryList(rt::Value userCards) : CListBase("CardLibraryList"), _userCardsArray(std::move(userCards)) {}

 protected:
  void init() override;

 private:
  rt::Value _userCardsArray;
};
