// The dig screen of one chapter: four diggers side by side ("dig.character1" to "4", 240 apart), the
// upper layer "dig.above" (close, the remaining-time bar with speed-up and VIP tip, the selection tip)
// and the status bar "dig.statusbar" (energy and diamonds). It draws one of three states from the dig
// record (free, digging, accept) and sends the three dig actions; every reply stores the new record in
// "CDataDigInfo", whose "KDataDigInfo" redraws the screen.
//
// Each digger's position is kept beside its clip (the art holds no values). A speed-up or a collect
// whose request is out is not sent again. A record whose speed-up price cannot be worked out (no
// positive costPeriod, or a costPerTime that is no number) asks nothing and sends nothing (logged).
// dispose clears the one-second timer and both bus listeners.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class DisplayObject;
}  // namespace fl

class DigView : public VFlashLayer {
  KESTROVE_CLASS(DigView, VFlashLayer, "kestrove.dig")
 public:
  static constexpr int STATE_FREE = 1;
  static constexpr int STATE_DIGGING = 2;
  static constexpr int STATE_ACCEPT = 3;
  static constexpr const char* DO_DIG = "main.digHandler.doDig";
  static constexpr const char* SPEEDUP = "main.digHandler.speedup";
  static constexpr const char* ACCEPT = "main.digHandler.acceptDig";
  enum class Look { Speaking, Grey, Accept, Digging, FreeSelected, FreeUnselected };

  DigView() : VFlashLayer("DigView") {}

  virtual void initData(const rt::Value& params);
  virtual void refreshWithData(const rt::Value& digInfo);
  virtual void showSpeak();
  void dispose() override;

  // "hh:mm:ss" of ms (whole seconds; hours not capped, the seconds bounded by kMaxTimeSeconds).
  static std::string timeText(double ms);
  static constexpr double kMaxTimeSeconds = 1e12;
  // The speed-up price of a record for ms left; -1 when the record cannot price it.
  static int speedupPrice(const rt::Value& digInfo, double ms);

  bool isGuide = false;
  int state() const { return _state; }
  double remainTime() const { return _remainTime; }
  const std::shared_ptr<fl::MovieClip>& digger(int i) const { return _characterMCList[size_t(i)]; }
  Look look(int i) const { return _looks[size_t(i)]; }
  const std::shared_ptr<fl::MovieClip>& aboveLayer() const { return _aboveLayer; }
  const std::shared_ptr<fl::MovieClip>& statusBar() const { return _statusBar; }
  const std::shared_ptr<fl::MovieClip>& speakPanel() const { return _speakPanel; }
  bool timerRunning() const { return _digInterval.pending(); }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void _onClickDig(rt::Event& e);
  virtual void _onClickAccept(rt::Event& e);
  virtual void _onClickSelect(rt::Event& e);
  virtual void _onClickClose(rt::Event& e);
  virtual void _onClickSpeedup(rt::Event& e);
  virtual void _onClickAddEnergy(rt::Event& e);
  virtual void _onClickRecharge(rt::Event& e);
  virtual void _onUserInfo(gpu::Event& e);
  virtual void _onDigInfo(gpu::Event& e);
  virtual void _onClickSpeak(rt::Event& e);

 private:
  void drawUser(const rt::Value& user);
  void applyLook(int i, Look look);
  void freeState();
  void diggingState();
  void acceptState();
  void tick();
  void speak(int n);
  int diggerOfRecord() const;
  int indexOf(const fl::DisplayObject* o) const;
  std::shared_ptr<fl::MovieClip> part(const std::shared_ptr<fl::MovieClip>& clip, const char* name) const;

  std::shared_ptr<fl::MovieClip> _aboveLayer, _statusBar, _speakPanel;
  std::vector<std::shared_ptr<fl::MovieClip>> _characterMCList = std::vector<std::shared_ptr<fl::MovieClip>>(5);
  std::vector<Look> _looks = std::vector<Look>(5, Look::FreeUnselected);
  int _state = 0;
  rt::Value _digInfo = nullptr;
  double _remainTime = NAN, _totalTime = NAN;
  rt::TimerHandle _digInterval;
  rt::Value _params = nullptr;
  bool _disposed = false, _speedupOut = false, _acceptOut = false;
  rt::EventListener _select = rt::EventListener::bind(this, &DigView::_onClickSelect);
  rt::EventListener _speakListener;
  int _speakN = 0;
  gpu::EventListener _userListener, _digListener;
};
