// Sound output through SDL2_mixer for runs with an audio device. Time stays on the loop clock (the
// channels keep it); this only makes them heard.
#pragma once

#include <memory>

#include "rt/Sound.h"

namespace app {

// Opens the default audio device (44100 Hz stereo, 16-bit); null when there is none, and the run
// stays silent.
std::shared_ptr<rt::AudioSink> openAudioOutput();

}  // namespace app
