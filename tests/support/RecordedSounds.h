// Named silent sounds in the engine's asset manager, and the names of those started, in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "kernel/CEngine.h"
#include "rt/Sound.h"

// Puts a silent sound of 200 zero samples into the asset manager under each given name, remembers
// its address, and turns each start the sink receives back into that name.
struct RecordedSounds : rt::AudioSink {
  std::vector<std::string> played;
  std::map<const rt::Sound*, std::string> names;
  explicit RecordedSounds(std::initializer_list<const char*> ids) {
    for (const char* n : ids) {
      auto s = rt::Sound::fromSamples(std::vector<int16_t>(200, 0));
      names[s.get()] = n;
      CEngine::assetManager()->addSound(n, s);
    }
  }
  // A sound not made here has no entry, so operator[] adds an empty name and the start still
  // counts in played.
  void start(const rt::SoundChannel& c) override { played.push_back(names[c.sound().get()]); }
  void setVolume(uint64_t, double) override {}
  void stop(uint64_t) override {}
  size_t count(const std::string& n) const { return std::count(played.begin(), played.end(), n); }
};
