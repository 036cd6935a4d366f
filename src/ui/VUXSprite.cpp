/*
 * Starts a sprite on its first ADDED_TO_STAGE event: the handler unhooks itself, then initialize
 * applies the parameters and calls onInitialize.
 */
#include "ui/VUXSprite.h"

#include "ui/VFlashNode.h"

VUXSprite::VUXSprite(const std::string& name, rt::Value params) : _params(std::move(params)) {
  setName(name);
  addEventListener(gpu::Event::ADDED_TO_STAGE, _onAdded);
}

VUXSprite::~VUXSprite() { removeEventListener(gpu::Event::ADDED_TO_STAGE, _onAdded); }

void VUXSprite::initialize_addedToStageHandler(gpu::Event&) {
  removeEventListener(gpu::Event::ADDED_TO_STAGE, _onAdded);
  if (_isInitialized) return;
  // Set before initialize(), so isInitialized() is already true inside onInitialize.
  _isInitialized = true;
  initialize();
}

void VUXSprite::initialize() {
  if (!_params.isNullish()) setParams(_params);
  onInitialize();
}

void VUXSprite::setParams(const rt::Value& params) {
  _params = params;
  copyParamsTo(*this, params);
}
