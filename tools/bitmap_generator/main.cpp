// corv-bitmap-generator: draws the clock face's bitmaps and writes them as BMP files into
// a folder, and as a C++ table of their bytes that the main program builds in.
//
//   corv-bitmap-generator OUTPUT_FOLDER TABLE_CPP ICON_CPP
//
// ICON_CPP gets the host window's icon (the platform builds it in; `corv install` puts it
// beside the desktop entry).
//
// Every clock element (digits, colons, strips) is drawn in pure yellow (255, 255, 0) on
// black, with hard edges and no in-between tones, so the program's tinting recolours the
// whole of it and it stays crisp when the screen is scaled up. Shapes are described in
// floating-point pixels and sampled 4 x 4 times per pixel; a pixel is lit when at least
// half of its samples fall inside. The backgrounds and the silenced icon keep their own
// colours, none of them pure yellow. So does the ringing dialogs' red alarm clock, which is
// drawn smooth (antialiased, shaded) on the dialogs' white, since it is never tinted.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/resources/bitmap_ids.h"

namespace {

using Colour = uint32_t;  // 0x00RRGGBB

constexpr Colour Black = 0x000000;
constexpr Colour Yellow = 0xFFFF00;    // what tinting replaces
constexpr Colour DimLabel = 0x404040;  // the AM or PM that does not apply
constexpr Colour BellGrey = 0xC8C8D0;  // the silenced icon's bell
constexpr Colour SlashRed = 0xE02828;  // and its stroke
// The toolbar's images stand on the button face's grey, which the menu bar draws as
// transparent.
constexpr int HostIconSide = 64;
constexpr Colour ToolbarFace = 0xC0C0C0;
constexpr Colour ToolbarInk = 0xF0F0F8;

struct Point {
  double x;
  double y;
};

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(width * height, Black) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Colour at(int x, int y) const { return pixels_[y * width_ + x]; }
  void set(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = colour;
  }

  // Lights every pixel of which at least half the samples satisfy inside(x, y).
  void fill(const std::function<bool(double, double)>& inside, Colour colour) {
    constexpr int Samples = 4;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < Samples; ++sy) {
          for (int sx = 0; sx < Samples; ++sx) {
            if (inside(x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples)) ++hits;
          }
        }
        if (hits * 2 >= Samples * Samples) set(x, y, colour);
      }
    }
  }

 private:
  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

// ---- Geometry ---------------------------------------------------------------------------

bool inside_polygon(const std::vector<Point>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double distance_to_segment(Point p, Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double length = dx * dx + dy * dy;
  double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0;
  double ex = p.x - (a.x + t * dx);
  double ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// The italic lean of the clock: points above the centre line move right, below it left.
struct Slant {
  double amount;    // horizontal pixels per vertical pixel
  double centre_y;  // the line that stays put
  Point apply(Point p) const { return {p.x + amount * (centre_y - p.y), p.y}; }
};

void fill_polygon(Canvas& canvas, std::vector<Point> polygon, const Slant& slant, Colour colour) {
  for (Point& point : polygon) point = slant.apply(point);
  canvas.fill([&](double x, double y) { return inside_polygon(polygon, x, y); }, colour);
}

// ---- Seven-segment digits -----------------------------------------------------------------

// Where a digit's segments lie inside its cell: the segments' centre lines run along the
// box shrunk by half a segment's thickness.
struct DigitGeometry {
  double left, top, right, bottom;  // the outer box of the segments, before the slant
  double thickness;                 // of a segment
  double gap;                       // between the pointed ends of neighbouring segments
  Slant slant;
  double middle() const { return (top + bottom) / 2; }
};

DigitGeometry digit_geometry(int width, int height, double thickness) {
  constexpr double Lean = 0.055;
  DigitGeometry geometry{};
  double lean_room = Lean * height / 2;
  geometry.left = 1.5 + lean_room;
  geometry.right = width - 1.5 - lean_room;
  geometry.top = 2;
  geometry.bottom = height - 2;
  geometry.thickness = thickness;
  geometry.gap = 0.6 + thickness * 0.12;
  geometry.slant = Slant{Lean, height / 2.0};
  return geometry;
}

// A segment with bevelled (pointed) ends from a to b along its centre line.
std::vector<Point> segment_polygon(Point a, Point b, double thickness, double gap) {
  double half = thickness / 2;
  if (a.y == b.y) {
    double x1 = a.x + gap;
    double x2 = b.x - gap;
    return {{x1, a.y}, {x1 + half, a.y - half}, {x2 - half, a.y - half},
            {x2, a.y}, {x2 - half, a.y + half}, {x1 + half, a.y + half}};
  }
  double y1 = a.y + gap;
  double y2 = b.y - gap;
  return {{a.x, y1}, {a.x + half, y1 + half}, {a.x + half, y2 - half},
          {a.x, y2}, {a.x - half, y2 - half}, {a.x - half, y1 + half}};
}

// Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left),
// f (top left), g (middle): bit 0 is a.
constexpr uint8_t DigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void draw_digit(Canvas& canvas, int digit, const DigitGeometry& g, Colour colour) {
  double half = g.thickness / 2;
  double left = g.left + half;
  double right = g.right - half;
  double top = g.top + half;
  double bottom = g.bottom - half;
  double middle = g.middle();
  const Point ends[7][2] = {
      {{left, top}, {right, top}},         // a
      {{right, top}, {right, middle}},     // b
      {{right, middle}, {right, bottom}},  // c
      {{left, bottom}, {right, bottom}},   // d
      {{left, middle}, {left, bottom}},    // e
      {{left, top}, {left, middle}},       // f
      {{left, middle}, {right, middle}},   // g
  };
  for (int segment = 0; segment < 7; ++segment) {
    if ((DigitSegments[digit] >> segment) & 1) {
      fill_polygon(canvas, segment_polygon(ends[segment][0], ends[segment][1], g.thickness, g.gap),
                   g.slant, colour);
    }
  }
}

// The colon's two dots sit half-way between the middle segment and the top and bottom
// ones, leaning with the digits (the geometry is the digits' of the same face).
void draw_colon(Canvas& canvas, const DigitGeometry& g, double dot) {
  double half = dot / 2;
  double bevel = dot / 4;
  double centre_x = canvas.width() / 2.0;
  double upper = (g.top + g.middle()) / 2 + g.thickness / 4;
  double lower = (g.middle() + g.bottom) / 2 - g.thickness / 4;
  for (double y : {upper, lower}) {
    std::vector<Point> octagon = {
        {centre_x - half + bevel, y - half}, {centre_x + half - bevel, y - half},
        {centre_x + half, y - half + bevel}, {centre_x + half, y + half - bevel},
        {centre_x + half - bevel, y + half}, {centre_x - half + bevel, y + half},
        {centre_x - half, y + half - bevel}, {centre_x - half, y - half + bevel}};
    fill_polygon(canvas, octagon, g.slant, Yellow);
  }
}

// ---- Lettering of the strips ---------------------------------------------------------------

// Capital letters as strokes on a grid 4 units wide and 6 high (y downwards), squared off
// like the segments.
using Stroke = std::vector<Point>;
const std::map<char, std::vector<Stroke>>& letter_strokes() {
  static const std::map<char, std::vector<Stroke>> letters = {
      {'A', {{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}, {{0, 3.3}, {4, 3.3}}}},
      {'M', {{{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}}},
      {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.3}, {3, 3.3}, {0, 3.3}}}},
      {'C', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}}},
      {'O', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
      {'U', {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}},
      {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
      {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
      {'D', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {0, 0}}}},
      {'W', {{{0, 0}, {0, 6}, {2, 3}, {4, 6}, {4, 0}}}},
  };
  return letters;
}

constexpr double LetterWidth = 4;
constexpr double LetterSpacing = 2.2;

double text_units(const std::string& text) {
  return text.size() * LetterWidth + (text.size() - 1) * LetterSpacing;
}

// Draws text with its left edge at x and its cap height between top and top + 6 * unit.
void draw_text(Canvas& canvas, const std::string& text, double x, double top, double unit,
               double stroke, const Slant& slant, Colour colour) {
  std::vector<std::pair<Point, Point>> lines;
  double pen = x;
  for (char letter : text) {
    for (const Stroke& stroke_points : letter_strokes().at(letter)) {
      for (size_t i = 1; i < stroke_points.size(); ++i) {
        Point a{pen + stroke_points[i - 1].x * unit, top + stroke_points[i - 1].y * unit};
        Point b{pen + stroke_points[i].x * unit, top + stroke_points[i].y * unit};
        lines.emplace_back(slant.apply(a), slant.apply(b));
      }
    }
    pen += (LetterWidth + LetterSpacing) * unit;
  }
  canvas.fill(
      [&](double px, double py) {
        for (const auto& [a, b] : lines) {
          if (distance_to_segment({px, py}, a, b) <= stroke / 2) return true;
        }
        return false;
      },
      colour);
}

constexpr double StripUnit = 2.0;    // 12-pixel capitals in the 22-pixel strips
constexpr double StripStroke = 2.3;  // pixels

// "AM" and "PM" side by side, centred on centre_x; the one that applies is yellow.
Canvas am_pm_strip(int width, bool pm, double centre_x) {
  Canvas canvas(width, 22);
  constexpr double Between = 10;  // units between the two labels
  double total = (text_units("AM") + Between + text_units("PM")) * StripUnit;
  double x = centre_x - total / 2;
  Slant slant{0.055, 11};
  double top = 5;
  draw_text(canvas, "AM", x, top, StripUnit, StripStroke, slant, pm ? DimLabel : Yellow);
  draw_text(canvas, "PM", x + (text_units("AM") + Between) * StripUnit, top, StripUnit, StripStroke,
            slant, pm ? Yellow : DimLabel);
  return canvas;
}

Canvas countdown_strip(int width, double centre_x) {
  Canvas canvas(width, 22);
  double x = centre_x - text_units("COUNTDOWN") * StripUnit / 2;
  draw_text(canvas, "COUNTDOWN", x, 5, StripUnit, StripStroke, Slant{0.055, 11}, Yellow);
  return canvas;
}

// ---- Backgrounds and the icon -------------------------------------------------------------------

// Black with a faint cool glow behind the digits that fades out before the text lines, so
// the text controls' black backgrounds meet black. Ordered dithering keeps the dark
// gradient free of bands.
Canvas background(int width, int height, Point centre, double radius_x, double radius_y) {
  static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  constexpr double Glow[3] = {13, 15, 24};  // red, green, blue at the centre
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double dx = (x + 0.5 - centre.x) / radius_x;
      double dy = (y + 0.5 - centre.y) / radius_y;
      double fall = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
      double strength = fall * fall * (3 - 2 * fall);
      double threshold = (Bayer[y % 4][x % 4] + 0.5) / 16;
      Colour colour = 0;
      for (int channel = 0; channel < 3; ++channel) {
        int value = static_cast<int>(std::floor(Glow[channel] * strength + threshold));
        colour = (colour << 8) | static_cast<Colour>(value);
      }
      canvas.set(x, y, colour);
    }
  }
  return canvas;
}

// A bell struck through: the alarms are silenced.
Canvas silenced_icon() {
  Canvas canvas(16, 16);
  std::vector<Point> bell = {{6.2, 3},   {9.8, 3},  {11.6, 5.2}, {11.8, 9.6}, {13.8, 11.6},
                             {13.8, 13}, {2.2, 13}, {2.2, 11.6}, {4.2, 9.6},  {4.4, 5.2}};
  Point slash_from{1.5, 1.5};
  Point slash_to{14.5, 14.5};
  auto near_slash = [&](double x, double y, double reach) {
    return distance_to_segment({x, y}, slash_from, slash_to) <= reach;
  };
  canvas.fill(
      [&](double x, double y) {
        if (near_slash(x, y, 2.1)) return false;  // a black gap keeps the slash apart
        bool knob = std::hypot(x - 8, y - 2.2) <= 1.3;
        bool clapper = std::hypot(x - 8, y - 14.4) <= 1.4;
        return knob || clapper || inside_polygon(bell, x, y);
      },
      BellGrey);
  canvas.fill([&](double x, double y) { return near_slash(x, y, 1.0); }, SlashRed);
  return canvas;
}

// The older flavour's toolbar: two 16 x 16 images side by side. Image 0, cancel snooze:
// the sleeper's "Zz" struck through like the silenced bell. Image 1, settings: a gear.
Canvas toolbar_images() {
  constexpr int Side = 16;
  Canvas canvas(2 * Side, Side);
  canvas.fill([](double, double) { return true; }, ToolbarFace);
  const std::vector<std::pair<Point, Point>> zz = {{{2.5, 3}, {9, 3}},     {{9, 3}, {2.5, 10}},
                                                   {{2.5, 10}, {9, 10}},   {{9.5, 8}, {13.5, 8}},
                                                   {{13.5, 8}, {9.5, 13}}, {{9.5, 13}, {13.5, 13}}};
  Point slash_from{1.5, 14.5};
  Point slash_to{14.5, 1.5};
  canvas.fill(
      [&](double x, double y) {
        if (x >= Side || distance_to_segment({x, y}, slash_from, slash_to) <= 2.0) return false;
        for (const auto& [a, b] : zz) {
          if (distance_to_segment({x, y}, a, b) <= 0.9) return true;
        }
        return false;
      },
      ToolbarInk);
  canvas.fill(
      [&](double x, double y) {
        return x < Side && distance_to_segment({x, y}, slash_from, slash_to) <= 1.0;
      },
      SlashRed);
  constexpr double Teeth = 8;
  canvas.fill(
      [&](double x, double y) {
        double dx = x - Side - 8;
        double dy = y - 8;
        double radius = std::hypot(dx, dy);
        double outer = std::cos(Teeth * std::atan2(dy, dx)) > 0 ? 7.2 : 5.3;
        return x >= Side && radius <= outer && radius >= 2.3;
      },
      ToolbarInk);
  return canvas;
}

// ---- The ringing dialogs' alarm clock -------------------------------------------------------

struct Rgb {
  double r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour to_colour(const Rgb& c) {
  auto channel = [](double v) {
    return static_cast<Colour>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
  };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

Rgb from_colour(Colour c) {
  return {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF)};
}

// Paints a shape over what is there, each pixel in proportion to how many of its 4 x 4
// samples fall inside (smooth edges), in the colour the shade gives at the pixel's centre.
void paint(Canvas& canvas, const std::function<bool(double, double)>& inside,
           const std::function<Rgb(double, double)>& shade) {
  constexpr int Samples = 4;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      int hits = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          if (inside(x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples)) ++hits;
        }
      }
      if (hits == 0) continue;
      double cover = double(hits) / (Samples * Samples);
      Rgb under = from_colour(canvas.at(x, y));
      canvas.set(x, y, to_colour(mix(under, shade(x + 0.5, y + 0.5), cover)));
    }
  }
}

// A red, shaded like a ball lit from the upper left: dark at the far edge, a soft
// highlight near the light.
Rgb shaded_red(double dx, double dy, double radius) {
  constexpr Rgb Deep{118, 6, 14};
  constexpr Rgb Red{214, 28, 34};
  constexpr Rgb Glint{255, 236, 230};
  double nx = std::clamp(dx / radius, -1.0, 1.0);
  double ny = std::clamp(dy / radius, -1.0, 1.0);
  double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  const double lx = -0.48, ly = -0.62, lz = 0.62;  // towards the light, unit length
  double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
  Rgb colour = mix(Deep, Red, std::min(1.0, 0.25 + diffuse));
  // The reflection of the light towards the viewer.
  double reflect_z = 2 * diffuse * nz - lz;
  double glint = std::pow(std::max(0.0, reflect_z), 24) * 0.85;
  return mix(colour, Glint, glint);
}

// ---- The TimeSpinner's pictures --------------------------------------------------------------

// Drawn like the clock elements, with hard edges and no in-between tones, but in the
// dialogs' black on their white, since the dialogs are not tinted.
constexpr Colour DialogWhite = 0xFFFFFF;
constexpr Colour DialogInk = 0x000000;

Canvas white_canvas(int width, int height) {
  Canvas canvas(width, height);
  canvas.fill([](double, double) { return true; }, DialogWhite);
  return canvas;
}

// Two square dots one above the other, centred, between the hours and the minutes.
Canvas spinner_colon(int width, int height) {
  Canvas canvas = white_canvas(width, height);
  double side = std::round(height * 0.25);
  double left = std::round((width - side) / 2);
  for (double top : {std::round(height * 0.16), std::round(height * 0.84 - side)}) {
    canvas.fill(
        [=](double x, double y) {
          return x >= left && x < left + side && y >= top && y < top + side;
        },
        DialogInk);
  }
  return canvas;
}

// A filled triangle pointing up or down, filling the picture's width.
Canvas spinner_arrow(int width, int height, bool up) {
  Canvas canvas = white_canvas(width, height);
  double base = up ? height - 1.0 : 1.0;
  double tip = up ? 1.0 : height - 1.0;
  fill_polygon(canvas, {{0.5, base}, {width - 0.5, base}, {width / 2.0, tip}}, Slant{0, 0},
               DialogInk);
  return canvas;
}

// ---- The sound chooser's icons --------------------------------------------------------------

// Two 16 x 16 icons side by side on the list's white, drawn smooth like the ringing clock
// since they are never tinted: at 0 a small red alarm clock (a file on the device), at 16 a
// storage card (a file on a card).
Canvas chooser_icons() {
  Canvas canvas(32, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) canvas.set(x, y, 0xFFFFFF);
  }
  auto flat = [](Rgb colour) { return [colour](double, double) { return colour; }; };
  auto circle = [](double cx, double cy, double radius) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
  };
  auto segment = [](Point a, Point b, double half_width) {
    return [=](double x, double y) { return distance_to_segment({x, y}, a, b) <= half_width; };
  };
  constexpr Rgb DeepRed{140, 12, 20};
  constexpr Rgb Cream{255, 248, 228};
  constexpr Rgb Hands{40, 30, 30};

  // The alarm clock: two bells, the feet, the case and its dial showing ten past ten.
  paint(canvas, circle(3.6, 3.6, 2.4), flat(DeepRed));
  paint(canvas, circle(12.4, 3.6, 2.4), flat(DeepRed));
  paint(canvas, segment({4.6, 13.2}, {3.0, 15.2}, 0.8), flat(DeepRed));
  paint(canvas, segment({11.4, 13.2}, {13.0, 15.2}, 0.8), flat(DeepRed));
  paint(canvas, circle(8, 9, 6.0),
        [](double x, double y) { return shaded_red(x - 8, y - 9, 6.0); });
  paint(canvas, circle(8, 9, 4.3), flat(Cream));
  paint(canvas, segment({8, 9}, {6.2, 6.6}, 0.55), flat(Hands));
  paint(canvas, segment({8, 9}, {11.2, 7.4}, 0.55), flat(Hands));

  // The storage card: a blue card with its corner cut, gold contacts and a light label.
  constexpr Rgb CardBlue{46, 78, 140};
  constexpr Rgb CardEdge{26, 44, 88};
  constexpr Rgb Gold{232, 186, 60};
  constexpr Rgb Label{226, 232, 244};
  const double left = 16;
  std::vector<Point> card = {{left + 2.5, 1.0},
                             {left + 10.5, 1.0},
                             {left + 13.5, 4.0},
                             {left + 13.5, 15.0},
                             {left + 2.5, 15.0}};
  std::vector<Point> inner = {{left + 3.5, 2.0},
                              {left + 10.1, 2.0},
                              {left + 12.5, 4.4},
                              {left + 12.5, 14.0},
                              {left + 3.5, 14.0}};
  paint(
      canvas, [&](double x, double y) { return inside_polygon(card, x, y); }, flat(CardEdge));
  paint(
      canvas, [&](double x, double y) { return inside_polygon(inner, x, y); }, flat(CardBlue));
  for (double contact : {4.5, 6.5, 8.5}) {
    paint(
        canvas,
        [=](double x, double y) {
          return x >= left + contact && x <= left + contact + 1.2 && y >= 2.6 && y <= 5.6;
        },
        flat(Gold));
  }
  paint(
      canvas,
      [=](double x, double y) {
        return x >= left + 4.6 && x <= left + 11.4 && y >= 8 && y <= 12.8;
      },
      flat(Label));
  return canvas;
}

// ---- The folder browser's images -----------------------------------------------------------

// Two 16 x 15 folders side by side for the tree, on pure green, which the image list makes
// transparent: at 0 an open folder (the branch is expanded), at 16 a closed one. Drawn
// pixel by pixel, one character a pixel, so no edge blends into the green.
Canvas folder_images() {
  constexpr Colour Green = 0x00FF00;
  const std::map<char, Colour> ink = {
      {'.', Green},    {'o', 0x7A5410},  // outline
      {'h', 0xFFF1B8}, {'y', 0xF7D35C},  // highlight, manila
      {'s', 0xD9A83A}, {'b', 0xC89630},  // shade, the open folder's back
  };
  // clang-format off
  const char* const open[15] = {
      "................",
      "................",
      ".ooooo..........",
      "obbbbbo.........",
      "obbbbboooooooo..",
      "obbbbbbbbbbbbo..",
      "obbbbbbbbbbbbo..",
      "obbooooooooooooo",
      "obbohhhhhhhhhhho",
      "oboyyyyyyyyyyyo.",
      "oboyyyyyyyyyyyo.",
      "ooyyyyyyyyyyyo..",
      "oossssssssssso..",
      "oooooooooooooo..",
      "................",
  };
  const char* const closed[15] = {
      "................",
      "................",
      ".ooooo..........",
      "ohhhhho.........",
      "ohyyyyooooooooo.",
      "ohhhhhhhhhhhhho.",
      "ohyyyyyyyyyyyso.",
      "ohyyyyyyyyyyyso.",
      "ohyyyyyyyyyyyso.",
      "ohyyyyyyyyyyyso.",
      "ohyyyyyyyyyyyso.",
      "ohyyyyyyyyyyyso.",
      "ohsssssssssssso.",
      "ooooooooooooooo.",
      "................",
  };
  // clang-format on
  Canvas canvas(32, 15);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 16; ++x) {
      canvas.set(x, y, ink.at(open[y][x]));
      canvas.set(16 + x, y, ink.at(closed[y][x]));
    }
  }
  return canvas;
}

// A twin-bell alarm clock, ringing: a red case on two feet, a cream dial showing ten past
// ten, two red bells with the hammer between them, and lines of sound beside the bells.
// Designed on a 180 x 180 grid and scaled to fit the bitmap, centred.
Canvas ringing_alarm_clock(int width, int height, Colour background = 0xFFFFFF) {
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) canvas.set(x, y, background);
  }
  const double scale = std::min(width, height) / 180.0;
  const double origin_x = (width - 180 * scale) / 2;
  const double origin_y = (height - 180 * scale) / 2;
  // Design coordinates of a pixel position.
  auto design = [&](double x, double y) {
    return Point{(x - origin_x) / scale, (y - origin_y) / scale};
  };
  auto flat = [](Rgb colour) { return [colour](double, double) { return colour; }; };
  constexpr double Pi = 3.14159265358979323846;
  auto direction = [&](double degrees_from_up) {
    double a = degrees_from_up * Pi / 180;
    return Point{std::sin(a), -std::cos(a)};
  };

  const Point centre{90, 104};
  const double radius = 56;
  const Rgb Outline{92, 6, 12};
  const Rgb Steel{70, 72, 80};
  const Rgb Ink{34, 34, 42};

  // Feet, behind the case.
  for (double side : {-1.0, 1.0}) {
    Point from{centre.x + side * 34, centre.y + 40};
    Point to{centre.x + side * 50, centre.y + 66};
    paint(
        canvas,
        [&](double x, double y) { return distance_to_segment(design(x, y), from, to) <= 6.5; },
        flat(Outline));
  }

  // The hammer between the bells, and its ball.
  const Point hammer_top{90, centre.y - radius - 20};
  paint(
      canvas,
      [&](double x, double y) {
        return distance_to_segment(design(x, y), {90, centre.y - radius + 4}, hammer_top) <= 3;
      },
      flat(Steel));
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - hammer_top.x, p.y - hammer_top.y) <= 6.5;
      },
      [&](double x, double y) {
        Point p = design(x, y);
        double t = std::clamp((p.x - hammer_top.x + p.y - hammer_top.y + 9) / 18, 0.0, 1.0);
        return mix(Rgb{200, 202, 210}, Steel, t);
      });

  // The bells: domes leaning out over the case, each with a knob and lines of sound.
  for (double side : {-1.0, 1.0}) {
    Point out = direction(side * 42);
    Point bell{centre.x + out.x * (radius - 2), centre.y + out.y * (radius - 2)};
    const double bell_radius = 27;
    auto in_dome = [&](Point p, double grow) {
      double dx = p.x - bell.x;
      double dy = p.y - bell.y;
      return std::hypot(dx, dy) <= bell_radius + grow && dx * out.x + dy * out.y >= -2 - grow;
    };
    paint(
        canvas, [&](double x, double y) { return in_dome(design(x, y), 2); }, flat(Outline));
    paint(
        canvas, [&](double x, double y) { return in_dome(design(x, y), 0); },
        [&](double x, double y) {
          Point p = design(x, y);
          return shaded_red(p.x - bell.x, p.y - bell.y, bell_radius + 2);
        });
    Point knob{bell.x + out.x * (bell_radius + 3), bell.y + out.y * (bell_radius + 3)};
    paint(
        canvas,
        [&](double x, double y) {
          Point p = design(x, y);
          return std::hypot(p.x - knob.x, p.y - knob.y) <= 4.5;
        },
        flat(Steel));
    for (double reach : {bell_radius + 11, bell_radius + 19}) {
      paint(
          canvas,
          [&](double x, double y) {
            Point p = design(x, y);
            double dx = p.x - bell.x;
            double dy = p.y - bell.y;
            double distance = std::hypot(dx, dy);
            if (std::abs(distance - reach) > 1.6 || distance == 0) return false;
            double cosine = (dx * out.x + dy * out.y) / distance;
            return cosine >= std::cos(26 * Pi / 180);
          },
          flat(Ink));
    }
  }

  // The case: a dark rim, then the shaded red.
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - centre.x, p.y - centre.y) <= radius + 2.5;
      },
      flat(Outline));
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - centre.x, p.y - centre.y) <= radius;
      },
      [&](double x, double y) {
        Point p = design(x, y);
        return shaded_red(p.x - centre.x, p.y - centre.y, radius);
      });

  // The dial: cream, a shade darker towards its top rim, inside a thin dark ring.
  const double dial = 43;
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - centre.x, p.y - centre.y) <= dial + 2;
      },
      flat(Outline));
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - centre.x, p.y - centre.y) <= dial;
      },
      [&](double x, double y) {
        Point p = design(x, y);
        double t = std::clamp((centre.y - p.y) / dial, 0.0, 1.0);
        return mix(Rgb{252, 249, 238}, Rgb{226, 220, 204}, t * t);
      });

  // Twelve marks, the quarters longer.
  for (int hour = 0; hour < 12; ++hour) {
    Point d = direction(hour * 30);
    double inner = hour % 3 == 0 ? dial - 11 : dial - 7;
    double half_width = hour % 3 == 0 ? 1.9 : 1.2;
    Point from{centre.x + d.x * inner, centre.y + d.y * inner};
    Point to{centre.x + d.x * (dial - 3), centre.y + d.y * (dial - 3)};
    paint(
        canvas,
        [&](double x, double y) {
          return distance_to_segment(design(x, y), from, to) <= half_width;
        },
        flat(Ink));
  }

  // Ten past ten, with a red seconds hand.
  struct Hand {
    double degrees;
    double length;
    double tail;
    double half_width;
    Rgb colour;
  };
  const Hand hands[] = {
      {-55, dial * 0.55, 5, 2.8, Ink},
      {60, dial * 0.82, 6, 2.0, Ink},
      {200, dial * 0.86, 10, 0.9, Rgb{200, 24, 30}},
  };
  for (const Hand& hand : hands) {
    Point d = direction(hand.degrees);
    Point tip{centre.x + d.x * hand.length, centre.y + d.y * hand.length};
    Point tail{centre.x - d.x * hand.tail, centre.y - d.y * hand.tail};
    paint(
        canvas,
        [&](double x, double y) {
          return distance_to_segment(design(x, y), tail, tip) <= hand.half_width;
        },
        flat(hand.colour));
  }
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - centre.x, p.y - centre.y) <= 4;
      },
      flat(Rgb{200, 24, 30}));
  paint(
      canvas,
      [&](double x, double y) {
        Point p = design(x, y);
        return std::hypot(p.x - centre.x, p.y - centre.y) <= 1.6;
      },
      flat(Ink));
  return canvas;
}

// ---- The host window's icon -----------------------------------------------------------------

// The ringing alarm clock with its own transparency, as 0xAARRGGBB: drawn once on white and
// once on black, a pixel's opacity is what the two backgrounds leave of it.
std::vector<uint32_t> host_icon(int side) {
  Canvas on_white = ringing_alarm_clock(side, side, 0xFFFFFF);
  Canvas on_black = ringing_alarm_clock(side, side, Black);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      Colour white = on_white.at(x, y);
      Colour black = on_black.at(x, y);
      int alpha =
          255 - (static_cast<int>((white >> 8) & 0xFF) - static_cast<int>((black >> 8) & 0xFF));
      alpha = std::clamp(alpha, 0, 255);
      uint32_t pixel = static_cast<uint32_t>(alpha) << 24;
      for (int shift : {16, 8, 0}) {
        int channel = alpha > 0 ? static_cast<int>((black >> shift) & 0xFF) * 255 / alpha : 0;
        pixel |= static_cast<uint32_t>(std::min(channel, 255)) << shift;
      }
      pixels.push_back(pixel);
    }
  }
  return pixels;
}

std::string icon_source(const std::vector<uint32_t>& pixels, int side) {
  std::string out =
      "// Generated by corv-bitmap-generator (tools/bitmap_generator): the host window's icon,\n"
      "// 0xAARRGGBB pixels, rows from the top. Do not edit.\n"
      "#include \"display/host_icon.h\"\n\nnamespace corv::display {\n\n";
  out += "const int HostIconSide = " + std::to_string(side) + ";\n";
  out += "const uint32_t HostIconPixels[] = {";
  char text[16];
  for (size_t at = 0; at < pixels.size(); ++at) {
    if (at % 8 == 0) out += "\n   ";
    std::snprintf(text, sizeof text, " 0x%08x,", pixels[at]);
    out += text;
  }
  out += "\n};\n\n}  // namespace corv::display\n";
  return out;
}

// ---- BMP files -------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Bottom-up rows padded to 4 bytes; 8 bits with a palette when the picture has at most 256
// colours (all of ours), else 24 bits.
std::vector<uint8_t> encode_bmp(const Canvas& canvas) {
  std::map<Colour, int> palette;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) palette.emplace(canvas.at(x, y), 0);
  }
  const bool indexed = palette.size() <= 256;
  int index = 0;
  for (auto& [colour, slot] : palette) slot = index++;
  const int bits = indexed ? 8 : 24;
  const uint32_t row_bytes = ((canvas.width() * bits / 8) + 3) & ~3u;
  const uint32_t palette_bytes = indexed ? static_cast<uint32_t>(palette.size()) * 4 : 0;
  const uint32_t pixel_offset = 14 + 40 + palette_bytes;
  const uint32_t image_bytes = row_bytes * canvas.height();

  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, pixel_offset + image_bytes);
  put32(out, 0);
  put32(out, pixel_offset);
  put32(out, 40);
  put32(out, canvas.width());
  put32(out, canvas.height());
  put16(out, 1);
  put16(out, bits);
  put32(out, 0);  // BI_RGB
  put32(out, image_bytes);
  put32(out, 3780);  // 96 dots per inch
  put32(out, 3780);
  put32(out, indexed ? static_cast<uint32_t>(palette.size()) : 0);
  put32(out, 0);
  if (indexed) {
    for (const auto& [colour, slot] : palette) {
      out.push_back(colour & 0xFF);
      out.push_back((colour >> 8) & 0xFF);
      out.push_back((colour >> 16) & 0xFF);
      out.push_back(0);
    }
  }
  for (int y = canvas.height() - 1; y >= 0; --y) {
    size_t row_start = out.size();
    for (int x = 0; x < canvas.width(); ++x) {
      Colour colour = canvas.at(x, y);
      if (indexed) {
        out.push_back(static_cast<uint8_t>(palette.at(colour)));
      } else {
        out.push_back(colour & 0xFF);
        out.push_back((colour >> 8) & 0xFF);
        out.push_back((colour >> 16) & 0xFF);
      }
    }
    while (out.size() - row_start < row_bytes) out.push_back(0);
  }
  return out;
}

struct Picture {
  int id;
  std::string role;
  Canvas canvas;
};

// Each face's digit cell, segment thickness and colon dot size.
struct Face {
  int digit_width;
  int digit_height;
  double thickness;
  double dot;
};
constexpr Face PortraitFace{40, 110, 7.5, 8};
constexpr Face LandscapeFace{36, 70, 6.5, 7};
constexpr Face SmallFace{29, 60, 5.5, 6};

std::vector<Picture> draw_all() {
  std::vector<Picture> pictures;
  auto digits = [&](const WORD(&ids)[10], const Face& face, const std::string& name) {
    DigitGeometry geometry = digit_geometry(face.digit_width, face.digit_height, face.thickness);
    for (int digit = 0; digit < 10; ++digit) {
      Canvas canvas(face.digit_width, face.digit_height);
      draw_digit(canvas, digit, geometry, Yellow);
      pictures.push_back({ids[digit], name + " digit " + std::to_string(digit), canvas});
    }
  };
  auto colon = [&](int id, int width, int height, const Face& face, bool lit,
                   const std::string& name) {
    Canvas canvas(width, height);
    // Centred in the 20-pixel colon cell even where the bitmap is 21 wide.
    Canvas cell(20, height);
    if (lit)
      draw_colon(cell, digit_geometry(face.digit_width, face.digit_height, face.thickness),
                 face.dot);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 20; ++x) canvas.set(x, y, cell.at(x, y));
    }
    pictures.push_back({id, name + (lit ? " colon lit" : " colon dark"), canvas});
  };

  // Portrait (class 1).
  pictures.push_back(
      {BitmapBackgroundPortrait, "portrait background", background(240, 266, {120, 110}, 135, 72)});
  digits(BitmapDigitsPortrait, PortraitFace, "portrait");
  pictures.push_back(
      {BitmapBlankPortrait, "blank hour tens (portrait and landscape)", Canvas(40, 110)});
  colon(BitmapColonLitPortrait, 20, 90, PortraitFace, true, "portrait");
  colon(BitmapColonDarkPortrait, 21, 90, PortraitFace, false, "portrait");
  // The strips' labels are centred over the colon of each face.
  pictures.push_back({BitmapAmPortrait, "portrait AM strip", am_pm_strip(200, false, 89)});
  pictures.push_back({BitmapPmPortrait, "portrait PM strip", am_pm_strip(200, true, 89)});
  pictures.push_back(
      {BitmapCountdownPortrait, "portrait COUNTDOWN strip", countdown_strip(200, 90)});
  pictures.push_back({BitmapSilencedIcon, "silenced icon", silenced_icon()});

  // Landscape (class -1).
  pictures.push_back({BitmapBackgroundLandscape, "landscape background",
                      background(320, 186, {160, 75}, 165, 44)});
  digits(BitmapDigitsLandscape, LandscapeFace, "landscape");
  colon(BitmapColonLitLandscape, 20, 70, LandscapeFace, true, "landscape");
  colon(BitmapColonDarkLandscape, 20, 70, LandscapeFace, false, "landscape");
  pictures.push_back(
      {BitmapAmLandscape, "landscape and small AM strip", am_pm_strip(180, false, 82)});
  pictures.push_back(
      {BitmapPmLandscape, "landscape and small PM strip", am_pm_strip(180, true, 82)});
  pictures.push_back(
      {BitmapCountdownLandscape, "landscape COUNTDOWN strip", countdown_strip(180, 82)});

  // Small (class 0, 176 x 220).
  pictures.push_back(
      {BitmapBackgroundSmall, "small background", background(176, 180, {88, 75}, 100, 34)});
  digits(BitmapDigitsSmall, SmallFace, "small");
  pictures.push_back({BitmapBlankSmall, "small blank hour tens", Canvas(29, 60)});
  colon(BitmapColonLitSmall, 20, 65, SmallFace, true, "small");
  colon(BitmapColonDarkSmall, 21, 70, SmallFace, false, "small");
  pictures.push_back({BitmapSilencedIconSmall, "small silenced icon", silenced_icon()});

  pictures.push_back({BitmapToolbar, "toolbar images (cancel snooze, settings)", toolbar_images()});

  // The ringing dialogs: the large clock on portrait screens, the small one elsewhere.
  pictures.push_back(
      {BitmapRingClockLarge, "ringing alarm clock, large", ringing_alarm_clock(180, 180)});
  pictures.push_back(
      {BitmapRingClockSmall, "ringing alarm clock, small", ringing_alarm_clock(125, 134)});

  // The sound chooser's list: a file on the device, a file on a storage card.
  pictures.push_back({BitmapChooserIcons, "sound chooser icons", chooser_icons()});

  // The folder browser's tree: an open and a closed folder.
  pictures.push_back({BitmapFolderImages, "folder browser images", folder_images()});

  // The TimeSpinner of the countdown, snooze and sleep dialogs.
  pictures.push_back({BitmapSpinnerColon, "spinner colon", spinner_colon(17, 16)});
  pictures.push_back({BitmapSpinnerUpArrow, "spinner up arrow", spinner_arrow(9, 9, true)});
  pictures.push_back({BitmapSpinnerDownArrow, "spinner down arrow", spinner_arrow(9, 9, false)});
  return pictures;
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

std::string table_source(const std::vector<Picture>& pictures,
                         const std::vector<std::vector<uint8_t>>& files) {
  std::string out =
      "// Generated by corv-bitmap-generator (tools/bitmap_generator): the clock face's\n"
      "// bitmaps as the bytes of their BMP files. Do not edit.\n"
      "#include \"app/resources/bitmap_table.h\"\n\nnamespace {\n\n";
  char text[16];
  for (size_t index = 0; index < pictures.size(); ++index) {
    out += "// " + pictures[index].role + "\n";
    out += "const BYTE Bitmap" + std::to_string(pictures[index].id) + "[] = {";
    const auto& bytes = files[index];
    for (size_t at = 0; at < bytes.size(); ++at) {
      if (at % 20 == 0) out += "\n   ";
      std::snprintf(text, sizeof text, " 0x%02x,", bytes[at]);
      out += text;
    }
    out += "\n};\n\n";
  }
  out += "}  // namespace\n\nconst BitmapResource ProgramBitmaps[] = {\n";
  for (const Picture& picture : pictures) {
    std::string name = "Bitmap" + std::to_string(picture.id);
    out +=
        "    {" + std::to_string(picture.id) + ", " + name + ", sizeof " + name + ", nullptr},\n";
  }
  out += "};\n\nconst int ProgramBitmapCount = " + std::to_string(pictures.size()) + ";\n";
  return out;
}

}  // namespace

// Writes text whole or not at all: a failed run leaves no half table behind for the build.
bool write_whole(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path partial = path.string() + ".partial";
  std::error_code error;
  if (!write_file(partial, text)) return false;
  std::filesystem::rename(partial, path, error);
  return !error;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: corv-bitmap-generator OUTPUT_FOLDER TABLE_CPP ICON_CPP\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  std::vector<Picture> pictures = draw_all();
  std::vector<std::vector<uint8_t>> files;
  for (const Picture& picture : pictures) {
    files.push_back(encode_bmp(picture.canvas));
    const auto& bytes = files.back();
    if (!write_file(folder / (std::to_string(picture.id) + ".bmp"),
                    std::string(bytes.begin(), bytes.end()))) {
      std::fprintf(stderr, "corv-bitmap-generator: cannot write into %s\n", folder.c_str());
      return 1;
    }
  }
  // Written last and whole, so a failed run leaves no half table behind for the build.
  if (!write_whole(argv[2], table_source(pictures, files))) {
    std::fprintf(stderr, "corv-bitmap-generator: cannot write %s\n", argv[2]);
    return 1;
  }
  if (!write_whole(argv[3], icon_source(host_icon(HostIconSide), HostIconSide))) {
    std::fprintf(stderr, "corv-bitmap-generator: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
