// The juggler: advances every animatable object added to it by the time that passed. Objects added
// while it advances wait for the next call; one removed meanwhile is not advanced after its removal.
// An object that reports itself finished after an advance (a completed tween) is removed.
#pragma once

#include <memory>
#include <vector>

namespace gpu {

class IAnimatable {
 public:
  virtual ~IAnimatable() = default;
  virtual void advanceTime(double seconds) = 0;
  // True once the object is done and wants to leave its juggler.
  virtual bool finished() const { return false; }
};

class Juggler : public IAnimatable {
 public:
  // Adding an object twice keeps one entry.
  void add(const std::shared_ptr<IAnimatable>& object);
  void remove(const IAnimatable* object);
  bool contains(const IAnimatable* object) const;
  void purge() { objects_.clear(); }
  void advanceTime(double seconds) override;
  double elapsedTime() const { return elapsed_; }

 private:
  std::vector<std::shared_ptr<IAnimatable>> objects_;
  double elapsed_ = 0;
};

}  // namespace gpu
