// The race's own ground query, asked about one piece laid alone on an empty
// track with the game folder's surface planes: where its drivable surface is
// and how high, in the piece's own frame. The track shapes take their roads'
// heights from it, so that what is drawn is what the cars drive on.
#pragma once

#include <cstdint>
#include <memory>

#include "datagen.h"

namespace datagen {

class groundprobe {
 public:
  // Boots a machine on the game folder and loads its "game" resource.
  explicit groundprobe(const context& c);
  ~groundprobe();

  // Lays the tile code (and its filler cells) on terrain t in the middle of
  // the track; the frame is the piece's for orientation 0.
  void place(uint8_t code, uint8_t terrain);

  struct sample {
    uint8_t surface;  // 4 off the road
    int16_t plane;
    double height;    // of the surface under the point, world units
    int16_t wall;
  };
  // The ground under (t, r) in the piece's frame, for a point at height
  // `hint` (which picks the deck of a piece with an upper level).
  sample at(double t, double r, double hint) const;
  // The same plane carried on to (et, er): the surface height there of the
  // plane found under (t, r), so that a corner on a piece's border takes its
  // height from the plane of the inside next to it.
  sample at(double t, double r, double hint, double et, double er) const;
  bool drivable(double t, double r, double hint) const { return at(t, r, hint).surface != 4; }

 private:
  struct machine;
  std::unique_ptr<machine> m;
  int16_t referencex = 0, referencez = 0;
  uint16_t orientation = 0;
};

}  // namespace datagen
