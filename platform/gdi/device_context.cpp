// Device contexts: memory contexts, contexts onto a Surface, and their attributes.
#include "base/device.h"
#include "gdi/gdi_objects.h"

namespace corv::gdi {

// The empty rectangle is only a placeholder: whole_surface marks the context as covering the
// surface rather than a fixed area. It is set after creation, and only if the handle resolves.
HDC create_surface_dc(Surface* surface) {
  HDC context = create_surface_dc(surface, RECT{0, 0, 0, 0});
  if (DeviceContext* found = find_context(context)) found->whole_surface = true;
  return context;
}

// The context keeps the bare pointer and does not own the surface, which therefore has to outlive
// drawing through it.
HDC create_surface_dc(Surface* surface, const RECT& area) {
  if (surface == nullptr) return nullptr;
  std::unique_ptr<DeviceContext> context = make_context();
  context->surface = surface;
  context->area = area;
  return add_context(std::move(context));
}

void set_surface_dc_area(HDC context, const RECT& area) {
  DeviceContext* found = find_context(context);
  // Memory contexts have no surface and are left alone, as are unknown handles; neither is
  // reported.
  if (found == nullptr || found->surface == nullptr) return;
  found->area = area;
  // Without this the context would still be marked as covering the whole surface, despite its new
  // area.
  found->whole_surface = false;
}

void set_surface_dc_clip(HDC context, const RECT& clip) {
  DeviceContext* found = find_context(context);
  if (found == nullptr || found->surface == nullptr) return;
  // Replaces any earlier limit; the two are not intersected.
  found->clip_limit = clip;
  found->clip_limited = true;
}

Surface* surface_of(HDC context) {
  DeviceContext* found = find_context(context);
  // Null can mean an unknown handle or a valid context without a surface, such as one from
  // CreateCompatibleDC.
  return found == nullptr ? nullptr : found->surface;
}

}  // namespace corv::gdi

using namespace corv::gdi;

HDC CreateCompatibleDC(HDC compatible_with) {
  // Every context of the device is colour, so the one given only has to be valid.
  if (compatible_with != nullptr && find_context(compatible_with) == nullptr) return nullptr;
  // A fresh context: no colours or modes are taken over from compatible_with.
  return add_context(make_context());
}

COLORREF SetTextColor(HDC context, COLORREF colour) {
  DeviceContext* found = find_context(context);
  if (found == nullptr) return CLR_INVALID;
  COLORREF previous = found->text_colour;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, so callers can
  // tell a returned colour from a failure.
  found->text_colour = colour & 0x00FFFFFF;
  return previous;
}

COLORREF GetTextColor(HDC context) {
  DeviceContext* found = find_context(context);
  return found == nullptr ? CLR_INVALID : found->text_colour;
}

COLORREF SetBkColor(HDC context, COLORREF colour) {
  DeviceContext* found = find_context(context);
  if (found == nullptr) return CLR_INVALID;
  COLORREF previous = found->background_colour;
  // Masked for the same reason as the text colour.
  found->background_colour = colour & 0x00FFFFFF;
  return previous;
}

COLORREF GetBkColor(HDC context) {
  DeviceContext* found = find_context(context);
  return found == nullptr ? CLR_INVALID : found->background_colour;
}

int SetBkMode(HDC context, int mode) {
  DeviceContext* found = find_context(context);
  // An unknown mode leaves the current one unchanged. 0 is neither TRANSPARENT nor OPAQUE, so it
  // clearly marks failure.
  if (found == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = found->background_mode;
  found->background_mode = mode;
  return previous;
}

int GetBkMode(HDC context) {
  DeviceContext* found = find_context(context);
  return found == nullptr ? 0 : found->background_mode;
}

int GetDeviceCaps(HDC context, int index) {
  // The context is only checked for validity. The answers describe the device, so they are the
  // same for memory and surface contexts, whatever bitmap is in use.
  if (find_context(context) == nullptr) return 0;
  corv::DeviceConfig config = corv::device_config();
  switch (index) {
    case HORZRES:
      return config.screen_width;
    case VERTRES:
      return config.screen_height;
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return config.dots_per_inch;
    default:
      // An unsupported index gives the same 0 as an invalid context.
      return 0;
  }
}
