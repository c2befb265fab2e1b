#include "engine/divide.h"

#include "engine/random.h"
#include "platform/cpu.h"

namespace engine::divide {
namespace {

constexpr uint8_t dividevector = 0;

// A divide fault: the registers as the faulting instruction left them (AX and
// DX unchanged), handed to the trap's rule when the trap is installed and to
// whatever the vector holds otherwise.
pc::regs fault(uint16_t ax, uint16_t dx) {
  pc::regs r;
  r.ax = ax;
  r.dx = dx;
  if (pc::getvector(dividevector) == pc::codeaddress(random::dividetrap)) {
    random::dividetrap(r);
  } else {
    pc::intr(dividevector, r);
  }
  return r;
}

}  // namespace

quotient<uint16_t> detail::fault32(uint32_t dividend) {
  const pc::regs r = fault(static_cast<uint16_t>(dividend), static_cast<uint16_t>(dividend >> 16));
  return {r.ax, r.dx};
}

quotient<int8_t> idiv16(int16_t dividend, int8_t divisor) {
  const int q = divisor == 0 ? INT32_MAX : dividend / divisor;
  if (q < INT8_MIN || q > INT8_MAX) {
    const pc::regs r = fault(static_cast<uint16_t>(dividend), 0);
    return {static_cast<int8_t>(r.al), static_cast<int8_t>(r.ah)};
  }
  return {static_cast<int8_t>(q), static_cast<int8_t>(dividend % divisor)};
}

quotient<uint8_t> div16(uint16_t dividend, uint8_t divisor) {
  if (divisor == 0 || dividend / divisor > UINT8_MAX) {
    const pc::regs r = fault(dividend, 0);
    return {r.al, r.ah};
  }
  return {static_cast<uint8_t>(dividend / divisor), static_cast<uint8_t>(dividend % divisor)};
}

}  // namespace engine::divide
