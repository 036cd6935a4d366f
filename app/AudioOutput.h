// Sound output through the window module's mixer (Sdl.h, SDL2_mixer) for runs with an audio device.
// Time stays on the loop clock (the channels keep it); this only makes them heard. The system
// clipboard of a windowed run comes through the same module.
#pragma once

#include <memory>

#include "rt/Clipboard.h"
#include "rt/Sound.h"

namespace app {

// Opens the default audio device (44100 Hz stereo, 16-bit), loading the window module first; null
// when there is none, and the run stays silent.
std::shared_ptr<rt::AudioSink> openAudioOutput();

// The system clipboard, loading the window module first; null without it.
std::shared_ptr<rt::ClipboardSink> openClipboard();

}  // namespace app
