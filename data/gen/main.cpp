// vortag-datagen SOURCES OUTPUT: runs every registered writer, in the order of
// their ranks, to write a complete game folder.
#include <algorithm>
#include <iostream>

#include "datagen.h"

namespace datagen {
namespace {

struct entry {
  std::string name;
  int rank;
  std::function<void(const context&)> run;
};

std::vector<entry>& registry() {
  static std::vector<entry> writers;
  return writers;
}

}  // namespace

writer::writer(std::string name, int rank, std::function<void(const context&)> run) {
  registry().push_back({std::move(name), rank, std::move(run)});
}

}  // namespace datagen

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vortag-datagen SOURCES OUTPUT\n";
    return 2;
  }
  datagen::context c{argv[1], argv[2]};
  try {
    std::filesystem::create_directories(c.output);
    auto writers = datagen::registry();
    std::sort(writers.begin(), writers.end(), [](const auto& a, const auto& b) {
      return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
    });
    for (const auto& w : writers) w.run(c);
  } catch (const std::exception& e) {
    std::cerr << "vortag-datagen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
