// The pixel loops of the drawing layer, on views of either pixel format. Rectangles and
// positions are in the views' own coordinates and already clipped by the caller unless
// a clip is passed; same-format copies move whole rows with memmove.
#pragma once

#include <cstdint>

#include "gdi/surface.h"

namespace corv::gdi {

enum class Combine : uint8_t {
  copy,      // source
  paint,     // source OR destination
  mask,      // source AND destination
  invert,    // source XOR destination
  not_copy,  // NOT source
};

uint32_t read_pixel(const PixelView& view, int x, int y);
void write_pixel(const PixelView& view, int x, int y, uint32_t xrgb);

void fill(const PixelView& view, const RECT& rect, uint32_t xrgb);
void invert(const PixelView& view, const RECT& rect);

// width x height pixels from (source_x, source_y) to (x, y); the views may be the same.
void combine(const PixelView& destination, int x, int y, const PixelView& source, int source_x,
             int source_y, int width, int height, Combine operation);
// As combine with copy, leaving out source pixels equal to key.
void copy_transparent(const PixelView& destination, int x, int y, const PixelView& source,
                      int source_x, int source_y, int width, int height, uint32_t key);

// Scales source_rect onto destination_rect by the nearest pixel, drawing only inside clip
// and only from pixels inside source_bounds; with a key, source pixels equal to it are
// left out. Returns the rectangle drawn into.
RECT stretch(const PixelView& destination, const RECT& destination_rect, const RECT& clip,
             const PixelView& source, const RECT& source_rect, const RECT& source_bounds,
             Combine operation, const uint32_t* key);

// Blends colour over the destination with a coverage mask (0 transparent, 255 solid) whose
// top left is at (x, y), inside clip. Returns the rectangle drawn into.
RECT blend_mask(const PixelView& destination, int x, int y, const uint8_t* coverage, int width,
                int height, const RECT& clip, uint32_t xrgb);

}  // namespace corv::gdi
