/*
 * Wraps one particle emitter in a sprite and steps it from the art library's ticker. create()
 * builds the node and starts it; start and startPD set _isPlay and register, after which update
 * advances the emitter until stop or dispose unregisters it. A null _pdParticle marks a disposed
 * node, and the methods that use the emitter check for it.
 */
#include "artlib/SwfParticleSyetem.h"

#include "artlib/Swf.h"
#include "rt/Error.h"

const rt::ClassInfo& SwfParticleSyetem::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<SwfParticleSyetem>("tqv.starling.display.SwfParticleSyetem", &SwfSprite::cls());
  return c;
}

SwfParticleSyetem::SwfParticleSyetem(std::shared_ptr<const pugi::xml_document> config,
                                     std::shared_ptr<gpu::Texture> texture, std::shared_ptr<Swf> ownerSwf)
    : _ownerSwf(ownerSwf), _config(config) {
  // Stands in for a null config, as the emitter is given a document by reference. Being static, it
  // outlives every node.
  static const pugi::xml_document empty;
  _pdParticle = std::make_shared<PDParticleSystem>(config ? *config : empty, std::move(texture));
  addChild(_pdParticle);
}

std::shared_ptr<SwfParticleSyetem> SwfParticleSyetem::create(std::shared_ptr<const pugi::xml_document> config,
                                                             std::shared_ptr<gpu::Texture> texture,
                                                             std::shared_ptr<Swf> ownerSwf) {
  auto node = std::make_shared<SwfParticleSyetem>(std::move(config), std::move(texture), std::move(ownerSwf));
  // Starting registers through shared_from_this, which needs the finished shared_ptr, so the
  // constructor cannot do it.
  node->start(node->_pdParticle->duration());
  return node;
}

void SwfParticleSyetem::registerWithTicker() {
  auto swf = ownerSwf();
  if (!swf || !swf->swfUpdateManager())
    throw rt::Error("particle " + classLink + ": its art library is gone or disposed");
  swf->swfUpdateManager()->addSwfAnimation(std::static_pointer_cast<SwfParticleSyetem>(shared_from_this()));
}

void SwfParticleSyetem::unregisterFromTicker() {
  auto swf = ownerSwf();
  if (swf && swf->swfUpdateManager()) swf->swfUpdateManager()->removeSwfAnimation(this);
}

void SwfParticleSyetem::start(double duration) {
  if (!_pdParticle) return;
  _pdParticle->start(duration);
  _isPlay = true;
  registerWithTicker();
}

void SwfParticleSyetem::startPD(PDParticleSystem::Callback callBack, int delayTime) {
  if (!_pdParticle) return;
  _pdParticle->startPD(std::move(callBack), delayTime);
  _isPlay = true;
  registerWithTicker();
}

void SwfParticleSyetem::stop(bool clearParticles) {
  if (_pdParticle) _pdParticle->stop(clearParticles);
  _isPlay = false;
  unregisterFromTicker();
}

void SwfParticleSyetem::update() {
  if (!_isPlay || !_pdParticle) return;
  // Once the library is gone no time passes and the particles stay as they are.
  if (auto swf = ownerSwf()) _pdParticle->advanceTime(swf->passedTime());
}

void SwfParticleSyetem::setPostion(double x, double y) {
  if (!_pdParticle) return;
  _pdParticle->setEmitterX(x);
  _pdParticle->setEmitterY(y);
}

void SwfParticleSyetem::dispose() {
  // The ticker is reached through _ownerSwf, so unregistering has to come before the reset.
  unregisterFromTicker();
  _ownerSwf.reset();
  _isPlay = false;
  // Moving the pointer out leaves the member null first, so calls that come back during the
  // clean-up find no emitter, and a second dispose skips this block.
  if (auto emitter = std::move(_pdParticle)) {
    emitter->stop(true);
    emitter->removeFromParent(true);
  }
  SwfSprite::dispose();
}
