// Module state: every game module keeps its state in one record in its .cpp,
// named `self`. The record lives as long as the program, and a program as long
// as its machine: booting a machine (scopedmachine) puts every record back to
// its first values, so each test's fresh machine is a fresh program. The
// record is a plain global, so nothing is looked up on the way to it.
//
//   struct timerstate { uint16_t rate = 0; ... };
//   pc::modulestate<timerstate> self;
//
// A whole record is assigned by its type: self = timerstate{}.
#pragma once

namespace pc {

// Called by each record as it is constructed.
void registermodulestate(void* record, void (*reset)(void*));
// Puts every registered record back to its first values.
void resetmodulestates();

template <class record>
class modulestate : public record {
 public:
  modulestate() {
    registermodulestate(this, [](void* p) { static_cast<record&>(*static_cast<modulestate*>(p)) = record{}; });
  }
  modulestate(const modulestate&) = delete;
  modulestate& operator=(const modulestate&) = delete;
  using record::operator=;
};

}  // namespace pc
