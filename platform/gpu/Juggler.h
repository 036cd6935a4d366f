// The juggler: advances every animatable object added to it by the time that passed. Objects added
// while it advances wait for the next call; one removed meanwhile is not advanced after its removal.
// An object that reports itself finished after an advance (a completed tween) is removed, and its
// successor (a tween's next tween) is added.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace gpu {

class IAnimatable {
 public:
  virtual ~IAnimatable() = default;
  virtual void advanceTime(double seconds) = 0;
  // True once the object is done and wants to leave its juggler.
  virtual bool finished() const { return false; }
  // Asked once the object has finished: what joins the juggler in its place (null: nothing).
  virtual std::shared_ptr<IAnimatable> takeSuccessor() { return nullptr; }
};

// A call made once its delay has passed (at least 0.0001 s, so a delay of 0 or less waits for the
// next advance); it then leaves its juggler.
class DelayedCall : public IAnimatable {
 public:
  DelayedCall(std::function<void()> call, double delay);
  void advanceTime(double seconds) override;
  bool finished() const override { return done_; }
  double totalTime() const { return totalTime_; }
  double currentTime() const { return currentTime_; }

 private:
  std::function<void()> call_;
  double totalTime_, currentTime_ = 0;
  bool done_ = false;
};

class Juggler : public IAnimatable {
 public:
  // Calls call once, delay seconds from now (see DelayedCall); calls due in one advance run in the
  // order they were added.
  std::shared_ptr<DelayedCall> delayCall(std::function<void()> call, double delay);
  // Adding an object twice keeps one entry.
  void add(const std::shared_ptr<IAnimatable>& object);
  void remove(const IAnimatable* object);
  bool contains(const IAnimatable* object) const;
  void purge() { objects_.clear(); }
  // Objects held (those removed while it advances have already left).
  size_t numObjects() const { return objects_.size(); }
  void advanceTime(double seconds) override;
  double elapsedTime() const { return elapsed_; }

 private:
  std::vector<std::shared_ptr<IAnimatable>> objects_;
  double elapsed_ = 0;
};

}  // namespace gpu
