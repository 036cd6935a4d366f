// The monthly check-in's controller. Entering loads "checkin.swf" and asks
// "main.checkinHandler.getUserCheckinState" (no overlay; a reply carrying the key errcode fails and
// leaves the module entered until a reconnection re-enters it). With both in: a state strictly the
// number 200 shows the map on the running scene's above layer (a display-list layer scene's, or a
// combined scene's display-list half's; another kind shows nothing and the module stays entered); any
// other state arms the next-check-in timers through a map that is never shown, and leaves at once.
//
// An entry with a parameter object keeps its callback; one without keeps the earlier callback.
// Leaving runs the after-check-in chain unless the notice board is open: the task module's
// requireTasks; then the callback when the task list was shown this run; else the new-activity query
// and the callback when no new task came; else the local task list, the query and the callback.
//
// The new-activity notice ("guide5" at frame 20, under the input lock on the current display-list
// scene's above layer) shows only for a reply without errcode, with status strictly 0, a non-empty msg
// and not asked after a reconnection. msg is plain text and is escaped; htmlMsg (preferred when not
// empty) is the server's HTML, read by the text field, which knows formatting tags only.
// "KReconnectedToServer" (heard from init to destroy) asks again without a notice, and re-enters the
// module when its last state request failed.
#pragma once

#include <functional>
#include <memory>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CheckinMapView;

class CModuleCheckin : public CModuleBase {
  KESTROVE_CLASS(CModuleCheckin, CModuleBase, "kestrove.quests")
 public:
  static constexpr const char* NAME = "CModuleCheckin";
  static constexpr const char* ROUTE_STATE = "main.checkinHandler.getUserCheckinState";
  static constexpr const char* ROUTE_ACTIVITY = "main.mediaHandler.hasUserNewActivity";
  CModuleCheckin();
  ~CModuleCheckin() override;

  const std::shared_ptr<CheckinMapView>& view() const { return _view; }
  const rt::Value& checkinState() const { return _checkinState; }
  bool requestFailed() const { return _requestFailed; }

  void _guideUserNewActivity(std::function<void()> cb, bool isReconnect = false);
  // Plain text made safe for an HTML text field.
  static std::string escapeHtml(const std::string& text);

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _loadUIComplete();
  void _checkAllLoaded();
  void _onReconnectedToServer(gpu::Event& e);
  void callBack();

  std::shared_ptr<CheckinMapView> _view;
  rt::Value _checkinState = nullptr;
  bool _isRemoteFinished = false;
  bool _isLocalFinished = false;
  rt::Value _callback = nullptr;
  bool _requestFailed = false;
  gpu::EventListener _onReconnected;
};
