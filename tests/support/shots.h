// Screens as tests hold them: a checksum of the pixels, taken from the
// machine's screen or from the PNG files that a headless script's "shot"
// lines write. VORTAG_GOLDEN_DIR, when it names a folder, keeps a copy of
// each shot read, to be looked at.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/video.h"
#include "tests/support/checksum.h"
#include "tests/support/samplegame.h"

namespace testsupport {

// The pixels on the screen now.
inline uint32_t screensum() {
  const pc::screenimage s = pc::screen();
  return fnv(reinterpret_cast<const uint8_t*>(s.pixels.data()), s.pixels.size() * sizeof(uint32_t));
}

// The pixels of a PNG shot as RGB (0 when it is missing or unreadable).
inline uint32_t shotsum(const std::filesystem::path& file) {
  if (const std::filesystem::path keep = goldendir(); !keep.empty() && std::filesystem::exists(file))
    std::filesystem::copy_file(file, keep / file.filename(), std::filesystem::copy_options::overwrite_existing);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
  return fnv(pixels.data(), pixels.size());
}

}  // namespace testsupport
