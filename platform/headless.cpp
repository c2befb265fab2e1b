// The headless backend: virtual time that moves only at idle points and
// presented frames, so runs are deterministic and no wait can spin.
#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr uint64_t frameclocks = timerinputhz / 70;

class headless : public backend {
 public:
  explicit headless(machine&) {}
  uint64_t now() override { return clock; }
  void waituntil(uint64_t target) override {
    if (target > clock) clock = target;
  }
  void framepresented() override { clock += frameclocks; }
  void poll() override {}
  bool realtime() const override { return false; }

 private:
  uint64_t clock = 0;
};

}  // namespace

std::unique_ptr<backend> makeheadless(machine& m) { return std::make_unique<headless>(m); }
std::unique_ptr<backend> makesdl(machine&) { return nullptr; }

}  // namespace pc
