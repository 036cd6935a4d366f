// The screens replay_main writes (ScreenFile.cpp).
#pragma once

#include <cairo.h>

#include <string>

// Writes the screen as a PNG of the pixels cairo_surface_write_to_png writes, in about a third of its
// time (rows unfiltered, zlib's fastest level; the file about twice the size). False when it cannot be
// written.
bool writeShot(cairo_surface_t* surface, const std::string& path);

// A digest of the screen's pixels and size, as a line of 32 hex digits: two screens with the same
// digest hold the same pixels (but for a chance of about 2^-128).
std::string pixelDigest(cairo_surface_t* surface);
