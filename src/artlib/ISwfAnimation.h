// What a library's ticker drives: movie clips and particle emitters.
#pragma once

#include <string>

namespace gpu {
class Stage;
}

class ISwfAnimation {
 public:
  virtual ~ISwfAnimation() = default;
  // One library frame.
  virtual void update() = 0;
  // Null while the animation is not on a stage.
  virtual gpu::Stage* animationStage() = 0;
  // The symbol it was built from, for reports.
  virtual std::string animationName() const = 0;
};
