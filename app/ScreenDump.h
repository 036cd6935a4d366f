// The record a screen check reads beside a screenshot: FILE.png gets FILE.screen.json and
// FILE.screen.png when the setting "run.screenDump" is on.
//
// The JSON lists, in stage pixels and drawing order (the GPU tree first, the display list above it):
// every visible text field with text ("texts": its tree, path of names from the stage, box, laid-out
// text's rectangle and size, whether it scrolls or sizes itself, its colour) and every object that takes
// taps ("taps": path, bounds, whether it is a button). For each text, the picture holds two crops of its
// text rectangle side by side at "crop": the frame drawn without the field (what lies behind the text),
// and the frame drawn with a magenta probe in place of the field (what lies above it shows where the
// probe does not).
#pragma once

#include <string>

namespace app {

// The probe's colour in the second crop.
constexpr unsigned kScreenProbeColour = 0xFF00FF;

// Writes the two files for the screenshot file png (".png" replaced); false (logged) when it cannot.
bool writeScreenDump(const std::string& png);

}  // namespace app
