// The world boss's rules box: the art "vux.game.ui.rule" of "bossRule.swf" on the display root's above
// layer; a tap on its background "bgMC" closes it (removed with disposal).
#pragma once

#include <memory>

#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObject;
class TextField;
}  // namespace fl

class BossRuleBox : public VFlashLayer {
  KESTROVE_CLASS(BossRuleBox, VFlashLayer, "kestrove.boss")
 public:
  static constexpr const char* SYMBOL = "vux.game.ui.rule";
  static constexpr const char* LIBRARY = "bossRule.swf";
  static constexpr const char* RULE_TEXT = "规则";

  BossRuleBox() : VFlashLayer("BossRule") {}
  // Builds a box, lays it on the display root's above layer and answers it.
  static std::shared_ptr<BossRuleBox> pop();
  void close();

  const std::shared_ptr<fl::DisplayObject>& bgMC() const { return _bgMC; }
  const std::shared_ptr<fl::TextField>& ruleTxt() const { return _ruleTxt; }

 protected:
  void onDispose() override;

 private:
  void build();
  void onBg(rt::Event&);
  std::shared_ptr<fl::DisplayObject> _content, _bgMC;
  std::shared_ptr<fl::TextField> _ruleTxt;
  rt::EventListener _onBg;
};
