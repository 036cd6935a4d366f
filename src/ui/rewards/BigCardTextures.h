// The big card face drawn into a GPU texture, for screens that do not see the card folder: a card id (a
// number, or a text of one) or a reward text, at a scale. The card folder installs the real drawing at
// registration; until it does, a recording default keeps each call and its callback, draws nothing
// and answers only when the owner of the recorder says so.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "rt/Value.h"

namespace gpu {
class Texture;
}

namespace BigCardTextures {

using Callback = std::function<void(const std::shared_ptr<gpu::Texture>&)>;

struct Service {
  virtual ~Service() = default;
  virtual void draw(const rt::Value& cardid, Callback callback, double scale) = 0;
  // The face scaled on each axis apart; by default drawn at scaleX on both.
  virtual void drawWithScale(const rt::Value& cardid, Callback callback, double scaleX, double scaleY) {
    (void)scaleY;
    draw(cardid, std::move(callback), scaleX);
  }
};

struct Recorder : Service {
  struct Call {
    rt::Value cardid;
    double scale;
    Callback callback;
    double scaleY = scale;
  };
  std::vector<Call> calls;
  void draw(const rt::Value& cardid, Callback callback, double scale) override {
    calls.push_back({cardid, scale, std::move(callback)});
  }
  void drawWithScale(const rt::Value& cardid, Callback callback, double scaleX, double scaleY) override {
    calls.push_back({cardid, scaleX, std::move(callback), scaleY});
  }
};

// The drawing of the current game; null puts the recording default back.
void install(std::shared_ptr<Service> service);
Service& service();
// The recording default while it is the service; else null.
Recorder* recorder();

inline void drawBigCardToTexture(const rt::Value& cardid, Callback callback, double scale = 1) {
  service().draw(cardid, std::move(callback), scale);
}

inline void drawBigCardToTextureWithScale(const rt::Value& cardid, Callback callback, double scaleX,
                                          double scaleY) {
  service().drawWithScale(cardid, std::move(callback), scaleX, scaleY);
}

}  // namespace BigCardTextures
