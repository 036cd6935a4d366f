// One form of a card type as the big face over a darkened stage ("cardshow.full" of "cardshow.swf"),
// with arrows to the previous and next form. A negative id is a form not attained yet: its card by the
// absolute value, with the art "card_big_awaken.jpg". A tap outside the face and the arrows closes and
// disposes the view, silently.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/VFlashLayer.h"

class FlashCardView;
namespace fl {
class MovieClip;
class SimpleButton;
}  // namespace fl

class CardShowFullView : public VFlashLayer {
 public:
  static constexpr const char* AWAKEN_ART = "card_big_awaken.jpg";

  CardShowFullView(unsigned index, std::vector<int32_t> cardIdArray);

  unsigned currentIndex() const { return _currentIndex; }
  const std::shared_ptr<FlashCardView>& bigCard() const { return _bigCard; }
  const std::shared_ptr<fl::SimpleButton>& leftBtn() const { return _leftBtn; }
  const std::shared_ptr<fl::SimpleButton>& rightBtn() const { return _rightBtn; }

 protected:
  void onInitialize() override;
  virtual void _init();
  virtual void refreshBigCardView();
  virtual void onScreenClicked(rt::Event& e);
  virtual void onLeftBtnClicked(rt::Event& e);
  virtual void onRightBtnClicked(rt::Event& e);

 private:
  unsigned _currentIndex;
  std::vector<int32_t> _cardIdArray;
  unsigned _cardListLength;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<fl::SimpleButton> _leftBtn, _rightBtn;
  std::shared_ptr<FlashCardView> _bigCard;
};
