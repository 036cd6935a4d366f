// The digest of the screens replay_main writes (ScreenFile.cpp).
#pragma once

#include <cairo.h>

#include <string>

// A digest of the screen's pixels and size, as a line of 32 hex digits: two screens with the same
// digest hold the same pixels (but for a chance of about 2^-128).
std::string pixelDigest(cairo_surface_t* surface);
