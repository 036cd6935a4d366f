// The chapter map's GPU-side scroller: a stage-sized (960 x 640) container that scrolls horizontally only
// and shows one snapshot picture of the map. Setting another texture swaps the image's texture and
// disposes the old one; disposing the container disposes the texture it holds.
#pragma once

#include <memory>

#include "ctl/ScrollContainer.h"
#include "rt/Value.h"

namespace gpu {
class Image;
class Texture;
}  // namespace gpu

class MapScrollContainer : public ctl::ScrollContainer {
 public:
  MapScrollContainer();

  const std::shared_ptr<gpu::Texture>& texture() const { return _texture; }
  void texture(std::shared_ptr<gpu::Texture> value);
  const std::shared_ptr<gpu::Image>& image() const { return _image; }
  void dispose() override;

 private:
  std::shared_ptr<gpu::Image> _image;
  std::shared_ptr<gpu::Texture> _texture;
};

// The hero and path frames per stage, from the table "stagelevelconfig" keyed by currentstagelevelid
// ("STAGE_LEVEL_" chapter "_" stage). One per game slot: inst() makes it; making a second one raises
// "Siglenton Error!".
class StoryHeroAnimConfig {
 public:
  StoryHeroAnimConfig();
  static StoryHeroAnimConfig* inst();
  void init();
  // The row of that stage, or undefined.
  rt::Value getHeroAnimConfig(int stageId, int levelId) const;

 private:
  rt::Value _animCfgMap = rt::Value::object();
};
