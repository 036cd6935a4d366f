// The display-list frame of the special-event screen, around the art "vux.game.specialEvtt.main": the
// close button, the rules panel (over every scene), the arrows that turn the card list, the boss's big picture, the player's fight cool-down
// (hours, minutes, seconds, counted by a TaskTimer from the server's time texts) with the button that
// clears it for diamonds, and the strip of events (one SpecialEvtMemItem per record). The module reads isCDing.
//
// Dispose takes the rules panel away and stops and disposes the countdown, so no tick reaches a
// disposed frame.
#pragma once

#include <memory>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObject;
class MovieClip;
class TextField;
}  // namespace fl
namespace gpu {
class Event;
}
class CReuseScrollGrid;
class DramaHeadLoader;
class SpecialEvtListStarling;
class TaskTimer;

class SpecialEvtView : public VFlashLayer {
  KESTROVE_CLASS(SpecialEvtView, VFlashLayer, "kestrove.events")
 public:
  static constexpr double HEAD_BASELINE = 508;
  SpecialEvtView(std::shared_ptr<fl::MovieClip> mainView, std::shared_ptr<SpecialEvtListStarling> listView);
  ~SpecialEvtView() override;

  // The cool-down that ends at nextCD as seen from serverTime (date-time texts; nextCD -1: none).
  void setCoolDownTime(const rt::Value& nextCD, const rt::Value& serverTime);
  void refreshMemList(const rt::Value& info);
  void setBigHead(const std::string& headpic);
  void showLeft();
  void hideLeft();
  void showRight();
  void hideRight();
  bool isCDing = false;

  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& mainView() const { return _mainView; }
  const rt::Value& memList() const { return _memData; }
  const std::shared_ptr<CReuseScrollGrid>& memGrid() const { return _memList; }
  const std::shared_ptr<fl::MovieClip>& rulePanel() const { return _rulePanel; }
  std::shared_ptr<fl::DisplayObject> ruleBtn() const { return _ruleBtn; }
  const std::shared_ptr<TaskTimer>& cdTimer() const { return _cdTimer; }
  const std::shared_ptr<DramaHeadLoader>& headPic() const { return _headPic; }
  std::shared_ptr<fl::DisplayObject> leftBtn() const;
  std::shared_ptr<fl::DisplayObject> rightBtn() const;
  std::shared_ptr<fl::DisplayObject> resetBtn() const;
  std::shared_ptr<fl::DisplayObject> closeBtn() const;
  // The texts of the three countdown fields.
  std::string timeText() const;

 protected:
  void onInitialize() override;

 private:
  void build();
  void listen(const std::shared_ptr<fl::DisplayObject>& button, void (SpecialEvtView::*method)(rt::Event&));
  void onClose(rt::Event& e);
  void onReset(rt::Event& e);
  void onLeft(rt::Event& e);
  void onRight(rt::Event& e);
  void onRule(rt::Event& e);
  void onRuleOk(rt::Event& e);
  void onTimeChange(gpu::Event& e);
  void noCoolDown();
  void setheadPos();

  std::shared_ptr<fl::MovieClip> _mainView;
  std::shared_ptr<SpecialEvtListStarling> _listView;
  std::shared_ptr<fl::DisplayObject> _closeBtn, _resetBtn, _ruleBtn, _leftEvtBtn, _rightEvtBtn;
  std::shared_ptr<fl::TextField> _noCDTxt, _tH, _tM, _tS, _ts1, _ts2;
  std::shared_ptr<TaskTimer> _cdTimer;
  std::shared_ptr<DramaHeadLoader> _headPic;
  std::shared_ptr<CReuseScrollGrid> _memList;
  std::shared_ptr<fl::MovieClip> _rulePanel;
  rt::Value _memData = rt::Value::array();
  bool _built = false;
};
