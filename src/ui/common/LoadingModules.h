// The waiting overlays on the root's load layer: "CModuleNetworkLoading" (around server requests) and
// "CModuleBlankLoading" (around screen loads), entered and exited by name through CEngine.
//
// Entering blocks input at once with a transparent stage-size bitmap on top of the load layer (the
// layer stops every press over the stage); the waiting view (NetworkLoadingView) shows after a delay:
// the parameter "blanktime" in milliseconds for CModuleNetworkLoading (500 without it; 0 shows it at
// once), always 500 for CModuleBlankLoading. Entries are not counted: entering while up changes
// nothing, and one exit takes the overlay down. The blocker and the view are made once and kept.
#pragma once

#include <memory>

#include "fl/Bitmap.h"
#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

// The visible waiting view: the art symbol "popup.load" of "loading.swf" (or a plain stand-in).
class NetworkLoadingView : public VFlashLayer {
  KESTROVE_CLASS(NetworkLoadingView, VFlashLayer, "kestrove.ui.common")
 public:
  NetworkLoadingView() : VFlashLayer("NetworkLoadingView") {}

 protected:
  void onInitialize() override;
  virtual void _initView();
};

class CModuleLoadingBase : public CModuleBase {
  KESTROVE_CLASS(CModuleLoadingBase, CModuleBase, "kestrove.ui.common")
 public:
  explicit CModuleLoadingBase(std::string name = "") : CModuleBase(std::move(name)) {}

  bool hasEntered() const { return _hasEntered; }
  const std::shared_ptr<fl::Bitmap>& blocker() const { return _view; }
  const std::shared_ptr<fl::DisplayObject>& loadingView() const { return _netWorkLoadingView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _showNetworkLoading();
  virtual void _loadUI() {}
  // The delay before the view shows, in milliseconds.
  virtual double delayOf(const rt::Value& params) const = 0;

  std::shared_ptr<fl::Bitmap> _view;
  std::shared_ptr<fl::DisplayObject> _netWorkLoadingView;
  bool _hasEntered = false;
  rt::TimerHandle _tooLongTimeTimeout;
};

class CModuleNetworkLoading : public CModuleLoadingBase {
  KESTROVE_CLASS(CModuleNetworkLoading, CModuleLoadingBase, "kestrove.ui")
 public:
  CModuleNetworkLoading() : CModuleLoadingBase("CModuleNetworkLoading") {}

 protected:
  double delayOf(const rt::Value& params) const override;
};

class CModuleBlankLoading : public CModuleLoadingBase {
  KESTROVE_CLASS(CModuleBlankLoading, CModuleLoadingBase, "kestrove.ui")
 public:
  CModuleBlankLoading() : CModuleLoadingBase("CModuleBlankLoading") {}

 protected:
  double delayOf(const rt::Value&) const override { return 500; }
};
