// The picture libraries of the terminal face, libchafa (with GLib under it)
// and libsixel, opened the first time a graphics screen is drawn. A text
// screen never needs them, so the viewer starts without mapping them: no
// work for the dynamic loader and no memory for their pages (GLib's alone
// are more than the rest of the start-up touches in a library).
//
// Each function of a library is a member of the same name; a library that
// cannot be opened, or lacks one of them, gives null, and `problem` says
// why (the face shows a graphics screen without its pixels then).
#pragma once

#include <chafa.h>
#include <sixel.h>

#include <string>

namespace mirvo::platform {

// clang-format off
#define MIRVO_CHAFA_FUNCTIONS(F)                                                        \
  F(chafa_symbol_map_new) F(chafa_symbol_map_add_by_range) F(chafa_symbol_map_unref)    \
  F(chafa_canvas_config_new) F(chafa_canvas_config_set_geometry)                        \
  F(chafa_canvas_config_set_canvas_mode) F(chafa_canvas_config_set_dither_mode)         \
  F(chafa_canvas_config_set_preprocessing_enabled) F(chafa_canvas_config_set_symbol_map) \
  F(chafa_canvas_config_unref) F(chafa_canvas_new) F(chafa_canvas_draw_all_pixels)      \
  F(chafa_canvas_get_char_at) F(chafa_canvas_get_colors_at) F(chafa_canvas_unref)

#define MIRVO_SIXEL_FUNCTIONS(F)                                                        \
  F(sixel_output_new) F(sixel_output_unref) F(sixel_dither_new)                         \
  F(sixel_dither_set_palette) F(sixel_dither_set_pixelformat) F(sixel_encode)           \
  F(sixel_dither_unref)
// clang-format on

#define MIRVO_PICTURE_FUNCTION(name) decltype(&::name) name = nullptr;
struct ChafaLibrary {
  MIRVO_CHAFA_FUNCTIONS(MIRVO_PICTURE_FUNCTION)
};
struct SixelLibrary {
  MIRVO_SIXEL_FUNCTIONS(MIRVO_PICTURE_FUNCTION)
};
#undef MIRVO_PICTURE_FUNCTION

const ChafaLibrary* chafaLibrary(std::string* problem = nullptr);
const SixelLibrary* sixelLibrary(std::string* problem = nullptr);

}  // namespace mirvo::platform
