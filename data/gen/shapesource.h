// Reading the 3D shape sources of data/src/shapes3d: one line a builder, its
// words checked with the source's name and line in every message. The
// builders that follow the ground (lanes along paths) and the solid ones
// (boxes, cylinders, wheels) share this.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datagen.h"
#include "groundprobe.h"
#include "model3d.h"

namespace datagen::shapesource {

// One source line's words, read in turn.
struct line {
  std::string where;
  std::vector<std::string> words;
  size_t next = 1;

  bool more() const { return next < words.size(); }
  const std::string& word();
  double number();
  bool option(const std::string& name);  // consumes the word when it is the next one
  void done() const;                     // fails when words are left over
};

// A path in a piece's own frame, from its first station to its last.
struct path {
  enum kind { straight, arc, loop } shape = straight;
  double x0 = 0, z0 = 0, x1 = 0, z1 = 0;  // straight
  double cx = 0, cz = 0, cy = 0, r = 0;   // arc centre; loop centre height and radius
  double a0 = 0, a1 = 0;                  // arc and loop angles, 1024ths of a turn
  int steps = 1;
  bool rising = false;  // the probe's height hint runs from rise0 to rise1
  double rise0 = 0, rise1 = 0;

  // The point at station s (0..steps) and lateral position t: across to the
  // right of a straight, the radius of an arc, x on a loop.
  model3d::vec at(int s, double t) const;
  // Where a side at lateral t faces: +1 towards larger t.
  model3d::vec across(int s, double t) const;
  bool followsground() const { return shape != loop; }
};

// What the builders of one shape work with.
struct state {
  const context* c = nullptr;
  std::map<std::string, model3d::material> materials;
  model3d::mesh shape;
  path current;
  std::unique_ptr<groundprobe> probe;  // made on first use
  bool probing = false;
  double hint = 0;
  // The probe's height hint at a station of the current path.
  double hintat(int station) const;

  const model3d::material& materialnamed(line& l);
  groundprobe& ground();
  // The surface height under a point of the piece's frame (or `fallback`
  // when the shape follows no piece).
  double height(double t, double r, double fallback, double hintheight);
  // The height at (et, er) of the plane under (t, r).
  double heightnear(double t, double r, double et, double er, double fallback, double hintheight);
};

// A band's outline cut where the ground's plane under it changes
// (bandplanes.cpp): one piece a plane, those of neighbouring segments
// joined, and the chords along which two planes meet.
struct planesplit {
  struct piece {
    int16_t plane;
    std::vector<model3d::vec> outline;  // in plan
    model3d::vec witness;               // a point over the plane
    double hint;
    int first, last;                    // segments
  };
  struct chord {
    model3d::vec from, to, before, beyond;  // its ends and a point over each plane
    double hint;
  };
  std::vector<piece> pieces;
  std::vector<chord> chords;
  // The plane just inside the last segment along its far station, when one
  // plane covers all of it: a change there needs a riser along the station.
  struct stationedge {
    int segment = -2;
    bool single = false;
    int16_t plane = 0;
    model3d::vec witness;
  } far;

  // Cuts one segment's outline (its first edge along the station it starts
  // at, its third along the next), probed at height `hint`.
  void add(state& s, const std::vector<model3d::vec>& outline, double hint, int segment);
  // A piece at its plane's heights, raised by lift, showing its `up` side.
  static void draw(state& s, const piece& p, const model3d::material& m, double lift, model3d::vec up, uint8_t flags);
  // A face across each step where two planes meet at different heights.
  void risers(state& s, const model3d::material& m, double lift) const;
};

// The stretches of a strip's edge (0 to 1 along it) over one plane each,
// with a point over that plane; probed on the side towards `inside`.
struct planespan {
  double from, to;
  model3d::vec witness;
};
std::vector<planespan> planesalong(state& s, model3d::vec from, model3d::vec to, model3d::vec inside, double hint);

// Builders of the ground: path, band, skirt, rail. False for a word that is
// not theirs.
bool lanebuilder(state& s, line& l);
// Builders of solids: poly, box, cylinder, cone, tube, facet, deck, sphere,
// line, point, wheel, pin, mirror. False for a word that is not theirs.
bool solidbuilder(state& s, line& l);
// Letters of a text in one of the game's fonts: "letters". False for
// another word.
bool letterbuilder(state& s, line& l);
// A loft, which reads its station lines from the source up to "endloft".
bool loftbuilder(state& s, line& l, std::istream& in, int& lineno, const std::string& file);

}  // namespace datagen::shapesource
