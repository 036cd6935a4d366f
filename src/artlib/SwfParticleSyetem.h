// Placeholder until the emitter lands.
// A particle node of an art library: holds one emitter built from its description and texture, stepped
// by the library's ticker; setPostion moves the emitter's origin inside the node, not the node.
#pragma once

#include <memory>

#include <pugixml.hpp>

#include "artlib/ISwfAnimation.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "gpu/Texture.h"

class Swf;

class SwfParticleSyetem : public SwfSprite, public ISwfAnimation, public ISwfParticlePosition {
 public:
  SwfParticleSyetem(std::shared_ptr<const pugi::xml_document> config, std::shared_ptr<gpu::Texture> texture,
                    std::shared_ptr<Swf> ownerSwf);

  // ISwfAnimation
  void update() override {}
  gpu::Stage* animationStage() override { return stage(); }
  std::string animationName() const override { return classLink; }

  void setPostion(double x, double y) override { emitterX_ = x, emitterY_ = y; }
  double emitterX() const { return emitterX_; }
  double emitterY() const { return emitterY_; }
  const std::shared_ptr<const pugi::xml_document>& config() const { return config_; }
  const std::shared_ptr<gpu::Texture>& texture() const { return texture_; }
  void dispose() override;

 private:
  std::shared_ptr<const pugi::xml_document> config_;
  std::shared_ptr<gpu::Texture> texture_;
  std::weak_ptr<Swf> ownerSwf_;
  double emitterX_ = 0, emitterY_ = 0;
};
