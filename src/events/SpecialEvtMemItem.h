// One row of the event strip at the bottom of the special-event screen (the art
// "vux.game.specialEvt.item"): the record's head picture, the boss level ("LV" + level in white) or
// "已结束" in red for an ended event (no hit points left, or the server time past the expiry), and the
// element mark. A tap turns the card list to the row's event. A record without a configuration leaves
// the element mark as the row's previous record had it.
#pragma once

#include <memory>

#include "ui/CListItemRender.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
class HeadImageLoader;

class SpecialEvtMemItem : public CListItemRender {
  KESTROVE_CLASS(SpecialEvtMemItem, CListItemRender, "kestrove.events")
 public:
  static constexpr const char* SYMBOL = "vux.game.specialEvt.item";
  static constexpr uint32_t ENDED_COLOUR = 0xF10F00;
  static constexpr uint32_t LEVEL_COLOUR = 0xFFFFFF;
  SpecialEvtMemItem();

  void refreshData() override;
  // Whether a record's event has ended.
  static bool ended(const rt::Value& record);

  const std::shared_ptr<fl::TextField>& levelTxt() const { return _levelTxt; }
  const std::shared_ptr<fl::DisplayObject>& typeImg() const { return _typeImg; }
  const std::shared_ptr<HeadImageLoader>& headPic() const { return _headPic; }

 private:
  void initView();
  void onClick(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _levelTxt;
  std::shared_ptr<fl::DisplayObject> _typeImg;
  std::shared_ptr<HeadImageLoader> _headPic;
  bool _built = false;
};
