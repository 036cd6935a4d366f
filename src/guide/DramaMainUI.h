// The dialogue player: shows the lines of the dialogue table one after another, each in the view its
// `type` names ("3" title card, "0"/"7" a speaker on the left, "1"/"8" on the right, "4" plain text,
// "2" title and text, "5" plain text; compared as text). When a view sends DIALOG_NEXT the player
// shows the line `nextid` names, inside the dismissing click; at "0" it hides the head views and view
// 4, leaves "CModuleDRAMA" (which disposes it) and then calls the end callback once.
//
// A line id that names no line, or a `type` outside the table, ends the drama the same way (logged) on
// the next turn of the loop, so a bad table never leaves the player waiting for ever. A disposed
// player hears nothing more.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class DramaDialogBase;
class DramaDialogView1;
class DramaDialogView2;
class DramaDialogView3;
class DramaDialogView4;
class DramaDialogView5;

class DramaMainUI : public VFlashLayer {
 public:
  static constexpr const char* MODULE = "CModuleDRAMA";

  DramaMainUI();
  ~DramaMainUI() override;

  void showDrama(const std::string& dramaIndex);
  void onDialogEnd(std::function<void()> call) { _onDialogEnd = std::move(call); }

  const rt::Value& currentDrama() const { return _currentDrama; }
  const std::shared_ptr<DramaDialogView1>& view1() const { return _dramaDialogView1; }
  const std::shared_ptr<DramaDialogView2>& headLeft() const { return _dramaDialogView2HeadLeft; }
  const std::shared_ptr<DramaDialogView2>& headLeftNoShadow() const { return _dramaDialogView2HeadLeftNoShadow; }
  const std::shared_ptr<DramaDialogView2>& headRight() const { return _dramaDialogView2HeadRight; }
  const std::shared_ptr<DramaDialogView2>& headRightNoShadow() const { return _dramaDialogView2HeadRightNoShadow; }
  const std::shared_ptr<DramaDialogView3>& view3() const { return _dramaDialogView3; }
  const std::shared_ptr<DramaDialogView4>& view4() const { return _dramaDialogView4; }
  const std::shared_ptr<DramaDialogView5>& view5() const { return _dramaDialogView5; }
  // The view a line's type selects, or null.
  std::shared_ptr<DramaDialogBase> viewFor(const rt::Value& type) const;

 protected:
  void onDispose() override;

 private:
  void onDialogNext(gpu::Event& e);
  void endDrama();
  void stopListening();

  std::shared_ptr<DramaDialogView1> _dramaDialogView1;
  std::shared_ptr<DramaDialogView2> _dramaDialogView2HeadLeft, _dramaDialogView2HeadLeftNoShadow,
      _dramaDialogView2HeadRight, _dramaDialogView2HeadRightNoShadow;
  std::shared_ptr<DramaDialogView3> _dramaDialogView3;
  std::shared_ptr<DramaDialogView4> _dramaDialogView4;
  std::shared_ptr<DramaDialogView5> _dramaDialogView5;
  rt::Value _currentDrama;
  std::function<void()> _onDialogEnd;
  bool _listening = false, _ended = false;
  rt::TimerHandle _badLineEnd;
  gpu::EventListener _onNext = gpu::EventListener::bind(this, &DramaMainUI::onDialogNext);
};
