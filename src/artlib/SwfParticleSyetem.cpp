// Placeholder until the emitter lands.
#include "artlib/SwfParticleSyetem.h"

SwfParticleSyetem::SwfParticleSyetem(std::shared_ptr<const pugi::xml_document> config,
                                     std::shared_ptr<gpu::Texture> texture, std::shared_ptr<Swf> ownerSwf)
    : config_(std::move(config)), texture_(std::move(texture)), ownerSwf_(ownerSwf) {}

void SwfParticleSyetem::dispose() {
  ownerSwf_.reset();
  SwfSprite::dispose();
}
