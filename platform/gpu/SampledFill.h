// Pictures turned or scaled onto an image surface without cairo: the GPU's bilinear filter (texel
// centres at half coordinates, 7-bit weights, texels outside the source transparent) and OVER
// compositing of premultiplied ARGB32 pixels, SSE2 (the x86-64 baseline).
//
// The picture is a rectangle of source texels; toDevice maps texels onto the target's pixels. Only
// the pixels the rectangle covers are touched, row by row; a pixel on its edge is composited with the
// part of it the rectangle covers (measured from the pixel's centre, one pixel wide), so edges come out
// smooth as cairo's but may differ from cairo's by a few levels. Each pixel's value depends on its
// place alone: a fill split over several boxes (a clip) gives the pixels one fill gives.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "fl/Geom.h"

namespace gpu {

// Premultiplied ARGB32 pixels (cairo's layout: one 32-bit word a pixel, rows stride bytes apart).
struct PixelRows {
  unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
};

// A box of whole pixels, x0 <= x < x1, y0 <= y < y1.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Composites region (in source texels) of source, mapped by toDevice, OVER target inside box (clamped to
// the target), each source pixel multiplied by alpha (0..1). A transform that squeezes the rectangle
// flat draws nothing.
void sampledFill(const PixelRows& target, const PixelBox& box, const PixelRows& source, const fl::Rectangle& region,
                 const fl::Matrix& toDevice, double alpha);

// Fills the rectangle (0, 0, region's size) of cr's user space with region of pixels (an ARGB32 image
// surface) as a bilinear pattern of pixels (transparent past its edges) and a fill at alpha would, when
// cr draws onto a plain ARGB32 image surface (no device offset) with OVER, smoothed edges and a clip of
// whole-pixel boxes, and its matrix turns, or scales by twice or more (a shift by whole pixels stays
// cairo's copy, a smaller scale without a turn pixman's fast scaled path).
// Answers whether it drew; the current path (the rectangle) is consumed then, and a frame record is
// told of the fill.
bool sampledDraw(cairo_t* cr, cairo_surface_t* pixels, const fl::Rectangle& region, double alpha);

}  // namespace gpu
