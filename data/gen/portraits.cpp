// The drivers' faces for the pictures: head and shoulders drawn from a few
// choices (skin, hair and its style, a helmet or a cap, glasses, a beard)
// and a mood that sets the eyes, the brows and the mouth, so that one
// driver looks the same in every picture and only the expression changes.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "canvas.h"

namespace datagen::drawing {
namespace {

// Draws a face from one line of words: face() reads the options into a portrait, checks the style
// and mood names, then has the layers painted from back to front on the canvas. Each layer covers
// part of the one before, so the order of the calls shapes the picture as much as the coordinates
// do. Positions and sizes are fractions of the head's half height s, measured from its middle with
// y growing downwards, so a face scales as a whole. The mood table turns one name into the looks
// that eye(), brows() and mouth() understand.
constexpr double pi = 3.14159265358979323846;

// The defaults make a complete face, so a source line names just what differs. Colours are palette
// indices.
struct portrait {
  double cx = 0, cy = 0, s = 1;  // the head's middle and its half height
  int skin = 190, shade = 187, hair = 17, suit = 112, trim = 15, eyes = 1;
  std::string style = "short", mood = "neutral";
  // -1 means the item is not worn, which leaves index 0 usable as a colour.
  int helmet = -1, visor = -1, cap = -1, beard = -1;
  bool glasses = false, freckles = false;
};

// A thick curve along an ellipse from angle a0 to a1 (degrees, 0 to the
// right, 90 down).
void arc(canvas& c, double cx, double cy, double rx, double ry, double a0, double a1, double width, int colour) {
  // One dot for about every four degrees: 200 to 340 gives 35 steps and 36 dots. The floor of 8
  // keeps short arcs closed up and the division below away from zero.
  const int steps = std::max(8, static_cast<int>(std::abs(a1 - a0) / 4));
  for (int i = 0; i <= steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / steps) * pi / 180;
    ellipse(c, cx + rx * std::cos(a), cy + ry * std::sin(a), width / 2, width / 2, colour);
  }
}

// Painted before the shoulders and the head, so only what sticks out behind them stays visible.
// Styles without a branch here have no hair at the back.
void hairback(canvas& c, const portrait& p) {
  const double s = p.s;
  if (p.style == "long") {
    ellipse(c, p.cx, p.cy + 0.1 * s, 0.98 * s, 1.15 * s, p.hair);
    fillpolygon(c, {p.cx - 0.98 * s, p.cy, p.cx + 0.98 * s, p.cy, p.cx + 1.05 * s, p.cy + 1.45 * s, p.cx - 1.05 * s, p.cy + 1.45 * s}, p.hair);
  } else if (p.style == "ponytail") {
    ellipse(c, p.cx + 0.85 * s, p.cy + 0.25 * s, 0.28 * s, 0.7 * s, p.hair);
  } else if (p.style == "bun") {
    ellipse(c, p.cx, p.cy - 1.05 * s, 0.34 * s, 0.3 * s, p.hair);
  }
}

// The neck runs from 0.6 s to 1.4 s below the middle. The chin ends at 1.0 s and the suit begins
// at 1.2 s, so both overlap it and no gap opens between them.
void shoulders(canvas& c, const portrait& p) {
  const double s = p.s;
  fillpolygon(c, {p.cx - 0.28 * s, p.cy + 0.6 * s, p.cx + 0.28 * s, p.cy + 0.6 * s, p.cx + 0.3 * s, p.cy + 1.4 * s, p.cx - 0.3 * s, p.cy + 1.4 * s}, p.shade);
  ellipse(c, p.cx, p.cy + 2.15 * s, 1.45 * s, 0.95 * s, p.suit);
  // The overall's collar and a stripe down the chest.
  fillpolygon(c, {p.cx - 0.5 * s, p.cy + 1.28 * s, p.cx, p.cy + 1.75 * s, p.cx + 0.5 * s, p.cy + 1.28 * s, p.cx + 0.36 * s, p.cy + 1.22 * s, p.cx, p.cy + 1.55 * s, p.cx - 0.36 * s, p.cy + 1.22 * s}, p.trim);
  fillpolygon(c, {p.cx - 1.2 * s, p.cy + 1.9 * s, p.cx - 0.95 * s, p.cy + 1.6 * s, p.cx - 0.8 * s, p.cy + 3 * s, p.cx - 1.1 * s, p.cy + 3 * s}, p.trim);
  fillpolygon(c, {p.cx + 1.2 * s, p.cy + 1.9 * s, p.cx + 0.95 * s, p.cy + 1.6 * s, p.cx + 0.8 * s, p.cy + 3 * s, p.cx + 1.1 * s, p.cy + 3 * s}, p.trim);
}

// The ears come first and the face covers their inner part: they reach 0.91 s from the middle, the
// face 0.78 s.
void head(canvas& c, const portrait& p) {
  const double s = p.s;
  ellipse(c, p.cx - 0.76 * s, p.cy + 0.08 * s, 0.15 * s, 0.22 * s, p.shade);
  ellipse(c, p.cx + 0.76 * s, p.cy + 0.08 * s, 0.15 * s, 0.22 * s, p.shade);
  ellipse(c, p.cx, p.cy, 0.78 * s, s, p.skin);
}

// What covers the top of the head: hair of a style, or a helmet or a cap.
void headwear(canvas& c, const portrait& p) {
  const double s = p.s;
  if (p.helmet >= 0) {
    ellipse(c, p.cx, p.cy - 0.12 * s, 1.02 * s, 1.12 * s, p.helmet);
    fillpolygon(c, {p.cx - 0.14 * s, p.cy - 1.24 * s, p.cx + 0.14 * s, p.cy - 1.24 * s, p.cx + 0.14 * s, p.cy - 0.62 * s, p.cx - 0.14 * s, p.cy - 0.62 * s}, p.trim);
    // The opening repaints skin over the shell. The visor has to follow it, since its band from
    // -0.62 s to -0.4 s crosses the opening's upper edge at -0.54 s.
    ellipse(c, p.cx, p.cy + 0.22 * s, 0.68 * s, 0.76 * s, p.skin);
    if (p.visor >= 0)
      fillpolygon(c, {p.cx - 0.9 * s, p.cy - 0.62 * s, p.cx + 0.9 * s, p.cy - 0.62 * s, p.cx + 0.78 * s, p.cy - 0.4 * s, p.cx - 0.78 * s, p.cy - 0.4 * s}, p.visor);
    // A helmet replaces the hair on top and any cap; hair from hairback() can still show behind
    // it.
    return;
  }
  if (p.style != "bald") {
    ellipse(c, p.cx, p.cy - 0.32 * s, 0.84 * s, 0.76 * s, p.hair);
    // Hair is a full ellipse with the face laid over it again, lower down. On the middle line hair
    // remains from -1.08 s to -0.7 s, and a narrow strip stays at each side.
    ellipse(c, p.cx, p.cy + 0.16 * s, 0.7 * s, 0.86 * s, p.skin);
  } else {
    ellipse(c, p.cx - 0.7 * s, p.cy - 0.25 * s, 0.14 * s, 0.3 * s, p.hair);
    ellipse(c, p.cx + 0.7 * s, p.cy - 0.25 * s, 0.14 * s, 0.3 * s, p.hair);
  }
  if (p.style == "spiky")
    for (int k = -3; k <= 3; ++k) {
      // Seven spikes, the middle one highest: its tip is at -1.3 s, the outermost ones at -1.12 s.
      const double x = p.cx + k * 0.24 * s;
      fillpolygon(c, {x - 0.16 * s, p.cy - 0.8 * s, x + 0.06 * s, p.cy - 1.3 * s + std::abs(k) * 0.06 * s, x + 0.18 * s, p.cy - 0.8 * s}, p.hair);
    }
  if (p.style == "curly")
    for (int k = 0; k < 9; ++k) {
      // Nine curls from 1.05 pi to 1.95 pi, where the sine is negative, so they run over the top
      // of the head; k = 4 is the topmost.
      const double a = pi * (1.05 + 0.9 * k / 8.0);
      ellipse(c, p.cx + 0.82 * s * std::cos(a), p.cy - 0.3 * s + 0.8 * s * std::sin(a), 0.2 * s, 0.2 * s, p.hair);
    }
  if (p.style == "fringe")
    fillpolygon(c, {p.cx - 0.72 * s, p.cy - 0.5 * s, p.cx + 0.72 * s, p.cy - 0.5 * s, p.cx + 0.6 * s, p.cy - 0.22 * s, p.cx + 0.2 * s, p.cy - 0.32 * s, p.cx - 0.2 * s, p.cy - 0.22 * s, p.cx - 0.6 * s, p.cy - 0.3 * s}, p.hair);
  if (p.cap >= 0) {
    // Painted after the hair to cover it, though the middle spikes still rise above its top at
    // -1.08 s. The peak points to the right.
    ellipse(c, p.cx, p.cy - 0.5 * s, 0.86 * s, 0.58 * s, p.cap);
    fillpolygon(c, {p.cx - 0.86 * s, p.cy - 0.5 * s, p.cx + 0.86 * s, p.cy - 0.5 * s, p.cx + 1.2 * s, p.cy - 0.3 * s, p.cx - 0.2 * s, p.cy - 0.36 * s}, p.cap);
    ellipse(c, p.cx, p.cy - 1.06 * s, 0.1 * s, 0.07 * s, p.trim);
  }
}

// An eye by its look: open (with the pupil looking at dx, dy), shut, happy
// (an arch), wide, or half shut under its lid.
void eye(canvas& c, const portrait& p, double x, double y, const std::string& look) {
  const double s = p.s;
  if (look == "shut") {
    line(c, x - 0.14 * s, y, x + 0.14 * s, y, std::max(1.0, 0.05 * s), 16);
  } else if (look == "happy") {
    // With y downwards, 200 to 340 degrees is the upper half of the ellipse, hence an arch. The
    // minimum width keeps the stroke visible on small faces: at s = 10, 0.6 becomes 1.2.
    arc(c, x, y + 0.06 * s, 0.14 * s, 0.12 * s, 200, 340, std::max(1.2, 0.06 * s), 16);
  } else {
    // Any look not named in this function ends up as a plain open eye.
    const double ry = look == "wide" ? 0.15 * s : 0.1 * s, rx = look == "wide" ? 0.16 * s : 0.14 * s;
    ellipse(c, x, y, rx, ry, 15);
    const double dy = look == "down" ? 0.04 * s : 0;
    ellipse(c, x, y + dy, 0.065 * s, 0.075 * s, p.eyes);
    ellipse(c, x, y + dy, 0.03 * s, 0.035 * s, 16);
    // The lid goes on last, over the iris, down to just below the eye's middle. The extra pixel on
    // the other sides hides the rim of the white.
    if (look == "half") fillpolygon(c, {x - rx - 1, y - ry - 1, x + rx + 1, y - ry - 1, x + rx + 1, y + 0.01 * s, x - rx - 1, y + 0.01 * s}, p.shade);
  }
}

// Brows tilted by `tilt` (positive: down towards the nose, an angry look).
void brows(canvas& c, const portrait& p, double tilt, double raise) {
  const double s = p.s, y = p.cy - 0.16 * s - raise * s, w = std::max(1.2, 0.07 * s);
  // A helmet or a bald head takes a brow colour three palette indices below the shade instead of
  // the hair colour.
  const int colour = p.helmet >= 0 || p.style == "bald" ? p.shade - 3 : p.hair;
  // For a tilt of 1.3 the outer end rises by 0.13 s and the inner end drops as much; the second
  // line mirrors this.
  line(c, p.cx - 0.46 * s, y - tilt * 0.1 * s, p.cx - 0.18 * s, y + tilt * 0.1 * s, w, colour);
  line(c, p.cx + 0.18 * s, y + tilt * 0.1 * s, p.cx + 0.46 * s, y - tilt * 0.1 * s, w, colour);
}

// A smile is the lower half of an ellipse and a frown the upper half. A kind without a branch,
// such as "flat", gives a straight line.
void mouth(canvas& c, const portrait& p, const std::string& kind) {
  const double s = p.s, x = p.cx, y = p.cy + 0.56 * s, w = std::max(1.2, 0.06 * s);
  const int lips = 36;
  if (kind == "smile") {
    arc(c, x, y - 0.12 * s, 0.26 * s, 0.16 * s, 25, 155, w, lips);
  } else if (kind == "frown") {
    arc(c, x, y + 0.14 * s, 0.24 * s, 0.12 * s, 205, 335, w, lips);
  } else if (kind == "grin" || kind == "laugh") {
    const double h = kind == "laugh" ? 0.26 * s : 0.16 * s;
    fillpolygon(c, {x - 0.3 * s, y - 0.04 * s, x + 0.3 * s, y - 0.04 * s, x + 0.14 * s, y + h, x - 0.14 * s, y + h}, 33);
    fillpolygon(c, {x - 0.27 * s, y - 0.04 * s, x + 0.27 * s, y - 0.04 * s, x + 0.24 * s, y + 0.04 * s, x - 0.24 * s, y + 0.04 * s}, 15);
    if (kind == "laugh") ellipse(c, x, y + 0.17 * s, 0.1 * s, 0.06 * s, 40);
  } else if (kind == "o") {
    ring(c, x, y + 0.04 * s, 0.05 * s, 0.11 * s, lips);
    // Fills the ring's hole exactly, as its radius equals the ring's inner one.
    ellipse(c, x, y + 0.04 * s, 0.05 * s, 0.05 * s, 33);
  } else if (kind == "smirk") {
    line(c, x - 0.22 * s, y + 0.02 * s, x + 0.1 * s, y + 0.02 * s, w, lips);
    line(c, x + 0.1 * s, y + 0.02 * s, x + 0.26 * s, y - 0.08 * s, w, lips);
  } else if (kind == "teeth") {
    fillpolygon(c, {x - 0.26 * s, y - 0.05 * s, x + 0.26 * s, y - 0.05 * s, x + 0.26 * s, y + 0.08 * s, x - 0.26 * s, y + 0.08 * s}, 15);
    for (int k = -2; k <= 2; ++k) line(c, x + k * 0.1 * s, y - 0.05 * s, x + k * 0.1 * s, y + 0.08 * s, 1, 24);
    line(c, x - 0.26 * s, y + 0.015 * s, x + 0.26 * s, y + 0.015 * s, 1, 24);
  } else {
    line(c, x - 0.18 * s, y, x + 0.18 * s, y, w, lips);
  }
}

// Each mood's eyes (left, right), brows (tilt, raise) and mouth.
struct mood {
  const char* left;
  const char* right;
  double tilt, raise;
  const char* mouth;
  bool blush;
};
const std::map<std::string, mood> moods = {
    {"neutral", {"open", "open", 0, 0, "flat", false}},   {"smile", {"open", "open", -0.2, 0.02, "smile", false}},
    {"grin", {"open", "open", -0.3, 0.04, "grin", false}}, {"laugh", {"happy", "happy", -0.4, 0.06, "laugh", true}},
    {"wink", {"open", "shut", -0.2, 0.02, "smile", false}}, {"frown", {"open", "open", 0.5, 0, "frown", false}},
    {"angry", {"open", "open", 1.3, -0.02, "teeth", true}}, {"sad", {"down", "down", -0.9, 0.04, "frown", false}},
    {"shock", {"wide", "wide", -0.5, 0.1, "o", false}},    {"smug", {"half", "half", 0.2, 0, "smirk", false}},
    {"sulk", {"shut", "shut", -0.6, 0, "frown", false}},
};

void features(canvas& c, const portrait& p) {
  const double s = p.s;
  auto found = moods.find(p.mood);
  // No check for a missing mood here: face() has to refuse unknown names first.
  const mood& m = found->second;
  if (m.blush) {
    ellipse(c, p.cx - 0.44 * s, p.cy + 0.32 * s, 0.14 * s, 0.08 * s, 250);
    ellipse(c, p.cx + 0.44 * s, p.cy + 0.32 * s, 0.14 * s, 0.08 * s, 250);
  }
  if (p.freckles)
    for (int k = 0; k < 6; ++k)
      c.set(static_cast<int>(p.cx + (k < 3 ? -1 : 1) * (0.3 + 0.08 * (k % 3)) * s), static_cast<int>(p.cy + (0.25 + 0.06 * (k % 2)) * s), p.shade - 4);
  eye(c, p, p.cx - 0.32 * s, p.cy + 0.04 * s, m.left);
  eye(c, p, p.cx + 0.32 * s, p.cy + 0.04 * s, m.right);
  brows(c, p, m.tilt, m.raise);
  fillpolygon(c, {p.cx, p.cy + 0.14 * s, p.cx + 0.09 * s, p.cy + 0.38 * s, p.cx - 0.06 * s, p.cy + 0.38 * s}, p.shade);
  if (p.beard >= 0) {
    fillpolygon(c, {p.cx - 0.66 * s, p.cy + 0.3 * s, p.cx - 0.4 * s, p.cy + 0.5 * s, p.cx + 0.4 * s, p.cy + 0.5 * s, p.cx + 0.66 * s, p.cy + 0.3 * s, p.cx + 0.5 * s, p.cy + 0.8 * s, p.cx, p.cy + 1.02 * s, p.cx - 0.5 * s, p.cy + 0.8 * s}, p.beard);
    // Clears skin around the lips inside the beard, so the mouth must be drawn after it.
    ellipse(c, p.cx, p.cy + 0.6 * s, 0.3 * s, 0.14 * s, p.skin);
  }
  mouth(c, p, m.mouth);
  if (p.glasses) {
    // The rims share the eyes' centres. The bridge ends at 0.15 s, which is 0.32 less the inner
    // radius of 0.17.
    for (double side : {-1.0, 1.0}) ring(c, p.cx + side * 0.32 * s, p.cy + 0.04 * s, 0.17 * s, 0.17 * s + std::max(1.0, 0.05 * s), 16);
    line(c, p.cx - 0.15 * s, p.cy + 0.02 * s, p.cx + 0.15 * s, p.cy + 0.02 * s, std::max(1.0, 0.05 * s), 16);
  }
}

}  // namespace

// face CX CY SIZE [skin C] [shade C] [hair C] [style S] [mood M] [suit C]
// [trim C] [eyes C] [helmet C] [visor C] [cap C] [beard C] [glasses]
// [freckles]: SIZE is the head's half height.
void face(canvas& c, words& w) {
  portrait p;
  p.cx = w.number(), p.cy = w.number(), p.s = w.number();
  while (w.more()) {
    const std::string option = w.word();
    if (option == "glasses") p.glasses = true;
    else if (option == "freckles") p.freckles = true;
    else if (option == "style") p.style = w.word();
    else if (option == "mood") p.mood = w.word();
    else if (option == "skin") p.skin = w.integer(), p.shade = p.skin - 3;
    else if (option == "shade") p.shade = w.integer();
    else if (option == "hair") p.hair = w.integer();
    else if (option == "suit") p.suit = w.integer();
    else if (option == "trim") p.trim = w.integer();
    else if (option == "eyes") p.eyes = w.integer();
    else if (option == "helmet") p.helmet = w.integer();
    else if (option == "visor") p.visor = w.integer();
    else if (option == "cap") p.cap = w.integer();
    else if (option == "beard") p.beard = w.integer();
    else fail(w.where + ": unknown face option \"" + option + "\"");
  }
  static const char* const styles[] = {"short", "long", "ponytail", "bun", "spiky", "curly", "fringe", "bald"};
  // Checked here because the drawing functions would quietly treat an unknown style as short hair,
  // which has no branch of its own.
  if (std::find(std::begin(styles), std::end(styles), p.style) == std::end(styles))
    fail(w.where + ": hair styles are short, long, ponytail, bun, spiky, curly, fringe and bald");
  if (!moods.count(p.mood)) fail(w.where + ": no mood \"" + p.mood + "\"");
  hairback(c, p);
  shoulders(c, p);
  head(c, p);
  headwear(c, p);
  features(c, p);
}

}  // namespace datagen::drawing
