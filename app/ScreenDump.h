// The record a screen check reads beside a screenshot: FILE.png gets FILE.screen.json and
// FILE.screen.png when the setting "run.screenDump" is on.
//
// The JSON lists, in stage pixels and drawing order (the GPU tree first, the display list above it):
// every visible text field with text ("texts": its tree, path of names from the stage, box, laid-out
// text's rectangle and size, whether it scrolls or sizes itself, its colour, "bitmapFont" for a GPU text
// drawn in a bitmap font's character pictures) and every object that takes
// taps ("taps": path, bounds, whether it is a button), each with its place in the drawing order of both
// lists ("order"), and every series of like children that a container lays out ("rows": its path, the
// part of the stage that shows them, their rectangles in the children's order) and every plain quad
// over nearly the whole stage ("veils": its rectangle and colour; a transition's fade). For each text, the
// picture holds three crops of its text rectangle side by side at "crop": the frame drawn without the field
// (what lies behind the text), and the frame drawn with a magenta, then a green probe in place of the field
// (what lies above it shows where the two differ less than the probes' colours: its opacity). Each button on
// the stage ("shown": its part on the stage) has the two probe crops of that part, drawn just above it, at
// its "crop", and "pressPoints": of points every 4 pixels of that part, those on its own shape,
// "blockedPoints": those of them where a press in its tree reaches something that is not the button or inside
// it, and "pressMap" the points themselves, a text a row ('.' off its shape, 'o' reaching it, 'x' reaching
// another). "boxes" lists every picture, shape and quad drawn upright on the stage (its tree, path,
// rectangle clipped to what shows, whether it is a picture, the scale it is drawn at, its opacity with
// its containers', place in the drawing order); "looks" every control of two looks in
// the display list: two sibling buttons at one place, the second named as the first with a 2 after it,
// one of them shown and one taking taps ("switch": a state's button and its twin shown in the other
// state; "pressed": a display-list button that takes taps with a picture of its own for a press, drawn
// through no filter, its look at rest and pressed), with its
// rectangle and, at its "crop", its two looks side by side, each drawn alone on black (the one on show,
// then the other; a button's up state, then its down state). "emptyTexts" lists every visible text field
// that shows no text ("input": one the player types into) and "loaders" every picture loader ("loaded" once its picture is
// in; tree, path, rectangle on the stage): what an empty-looking box shows, is about to hold or lacks.
#pragma once

#include <string>

namespace app {

// The probes' colours.
constexpr unsigned kScreenProbeColour = 0xFF00FF, kScreenProbeColour2 = 0x00FF00;

// Writes the two files for the screenshot file png (".png" replaced); false (logged) when it cannot.
bool writeScreenDump(const std::string& png);

}  // namespace app
