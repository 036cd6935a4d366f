// The labels that kestrove-pack writes on placeholder pictures. They are laid out with pango in the
// family that stands in for the game's embedded font (the client's setting "font.embeddedFamily",
// "WenQuanYi Micro Hei" by default), with the client's font options, so Chinese labels show their
// glyphs as the game's own texts do. Header only: the pack tool and its test include it.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

namespace pack {

inline constexpr const char* kDefaultLabelFamily = "WenQuanYi Micro Hei";

// Draws text with its top left corner at (x, y), size pixels high, in colour (r, g, b, a) already set
// on cr. Answers how many of its characters no installed font could show (drawn as boxes).
inline int drawLabel(cairo_t* cr, const std::string& text, const std::string& family, double size, double x,
                     double y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, opt);
  cairo_font_options_destroy(opt);
  pango_cairo_context_set_resolution(ctx, 72);
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  int unknown = pango_layout_get_unknown_glyphs_count(layout);
  g_object_unref(layout);
  return unknown;
}

}  // namespace pack
