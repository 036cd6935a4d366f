// The node of a "particle" symbol: a sprite holding one description-configured emitter as its only
// child, stepped by its library's ticker in the library's frame time (Swf::passedTime), so particles
// run at the library's frame rate like its clips. Off the stage the ticker skips it: nothing moves.
//
// Made with create() (as the factory does): the emitter starts for the description's duration and the
// node registers with the ticker. stop() unregisters (the live particles stay where they are; with
// clearing they go); setPostion moves the emitter's origin only, not the node. The node holds its
// library weakly; disposing it after its library is harmless.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "artlib/ISwfAnimation.h"
#include "artlib/PDParticleSystem.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"

class Swf;

class SwfParticleSyetem : public SwfSprite, public ISwfAnimation, public ISwfParticlePosition {
 public:
  // Builds the emitter (a blend value outside the table raises, and no node is made); it does not
  // start yet: create() does.
  SwfParticleSyetem(std::shared_ptr<const pugi::xml_document> config, std::shared_ptr<gpu::Texture> texture,
                    std::shared_ptr<Swf> ownerSwf);
  // Builds the node and starts it for the description's duration.
  static std::shared_ptr<SwfParticleSyetem> create(std::shared_ptr<const pugi::xml_document> config,
                                                   std::shared_ptr<gpu::Texture> texture,
                                                   std::shared_ptr<Swf> ownerSwf);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // ISwfAnimation
  void update() override;
  gpu::Stage* animationStage() override { return stage(); }
  std::string animationName() const override { return classLink; }

  virtual void start(double duration = std::numeric_limits<double>::max());
  virtual void startPD(PDParticleSystem::Callback callBack = nullptr, int delayTime = 100);
  virtual void stop(bool clearParticles = false);
  void setPostion(double x, double y) override;
  void dispose() override;

  bool isPlay() const { return _isPlay; }
  const std::shared_ptr<PDParticleSystem>& pdParticle() const { return _pdParticle; }
  // The emitter description and texture the node was built from (the texture: null once disposed).
  const std::shared_ptr<const pugi::xml_document>& config() const { return _config; }
  std::shared_ptr<gpu::Texture> texture() const { return _pdParticle ? _pdParticle->texture() : nullptr; }
  std::shared_ptr<Swf> ownerSwf() const { return _ownerSwf.lock(); }

 private:
  void registerWithTicker();
  void unregisterFromTicker();

  std::weak_ptr<Swf> _ownerSwf;
  std::shared_ptr<const pugi::xml_document> _config;
  bool _isPlay = false;
  std::shared_ptr<PDParticleSystem> _pdParticle;
};
