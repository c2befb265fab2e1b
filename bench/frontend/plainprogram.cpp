// A plain C++ program, the yardstick of the game's start-up: it starts, sets
// up the standard streams and ends.
#include <iostream>

int main() {
  std::cout.flush();
  return 0;
}
