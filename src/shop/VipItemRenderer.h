// One cell of the VIP privilege list ("game.vip.item" of "vip.swf"): the privilege's name, three
// value cells (frame 1 empty or no, 2 yes, 3 to 5 text frames with a "value" field), a picture slot
// (an icon frame, or the head picture of a card that opens the card's detail) and, on claim rows, the
// receive button or the received mark. Redrawn from the row record alone.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/CListItemRender.h"

namespace fl {
class MovieClip;
class TextField;
}  // namespace fl
class Card;
class VFlashImageLoader;

class VipItemRenderer : public CListItemRender {
  KESTROVE_CLASS(VipItemRenderer, CListItemRender, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "game.vip.item";
  using Cells = std::array<std::shared_ptr<fl::MovieClip>, 3>;
  // The name colour of a class letter; false for other texts.
  static bool letterColour(const rt::Value& frame, uint32_t& colour);
  // Draws value1 .. value3 of the row into the three cells and colours the name by the row's letter.
  static void drawValues(const Cells& cells, const std::shared_ptr<fl::TextField>& name, const rt::Value& row);

  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }
  const std::shared_ptr<VFlashImageLoader>& imageLoader() const { return _imageloader; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }

 protected:
  void onInitialize() override;
  virtual void _init();
  virtual void _onReceiveBtnClick(rt::Event& e);
  virtual void _onCardImageClick(rt::Event& e);

 private:
  void showPicture(const std::string& name);

  std::shared_ptr<fl::MovieClip> _itemMC;
  std::shared_ptr<fl::TextField> _itemNameTF;
  std::shared_ptr<fl::MovieClip> _buttonMC;
  Cells _values;
  std::shared_ptr<fl::MovieClip> _imgPos;
  std::shared_ptr<VFlashImageLoader> _imageloader;
  std::shared_ptr<Card> _cardInfo;
};
