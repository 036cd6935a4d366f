/*
 * Covers the load layer with an invisible blocker at once and brings up the waiting view later, by
 * a timer. The base class runs the whole cycle and the subclasses only supply the delay; leaving
 * cancels the timer and removes both layers' children, ready for the next entry.
 */
#include "common/LoadingModules.h"

#include "common/CommonSymbols.h"
#include "kernel/CApplicationConfig.h"
#include "ui/VFlashRootNode.h"

void NetworkLoadingView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void NetworkLoadingView::_initView() { addChild(CommonSymbols::create("popup.load", "loading.swf")); }

void CModuleLoadingBase::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // A repeated entry stops here, so a timer already running keeps its first delay.
  if (_hasEntered) return;
  _hasEntered = true;
  if (!_view) {
    auto* config = CApplicationConfig::o();
    auto data = std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000);
    _view = std::make_shared<fl::Bitmap>(data, "auto", false);
  }
  VFlashRootNode::o()->loadLayer()->addChild(_view);
  double delay = delayOf(params);
  if (delay == 0) return _showNetworkLoading();
  // The module lives as long as the engine; the handle clears the timer if it goes first.
  _tooLongTimeTimeout = rt::TimerHandle::timeout([this] { _showNetworkLoading(); }, delay);
}

void CModuleLoadingBase::_showNetworkLoading() {
  _tooLongTimeTimeout = rt::TimerHandle();
  if (!_netWorkLoadingView) _netWorkLoadingView = std::make_shared<NetworkLoadingView>();
  VFlashRootNode::o()->loadLayer()->addChild(_netWorkLoadingView);
}

void CModuleLoadingBase::onExit(const rt::Value& params) {
  // Without this, leaving after 200 ms of a 500 ms delay would still bring up the waiting view 300
  // ms later, with the module already exited.
  _tooLongTimeTimeout.cancel();
  auto layer = VFlashRootNode::o()->loadLayer();
  if (_view) layer->removeChild(_view);
  if (_netWorkLoadingView) layer->removeChild(_netWorkLoadingView);
  _hasEntered = false;
  CModuleBase::onExit(params);
}

double CModuleNetworkLoading::delayOf(const rt::Value& params) const {
  if (params.isObject() && params.has("blanktime")) return params.get("blanktime").toNumber();
  return 500;
}
