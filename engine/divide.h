// Division as the 8086 divides, for every division in the game that could
// fault. A zero divisor, or a quotient too large for its register, is a divide
// fault: the game's divide-error trap (engine/random.h) then clears AX, so the
// quotient is 0 and the program goes on. The faulting instruction writes
// nothing, so after a fault the 32/16 forms give as remainder what DX still
// holds, the high word of the dividend; the 16/8 forms keep quotient and
// remainder both in AX, so both are 0. Without the trap installed the fault
// goes to whatever the interrupt 0 vector holds, and the result is AX and DX
// as that handler leaves them.
// Without a fault, quotients truncate toward zero and the remainder takes the
// sign of the dividend, as IDIV does; -32768 (-128) is a valid signed
// quotient, as on every processor from the 80286 on, which the trap's way of
// stepping over the faulting instruction assumes.
#pragma once

#include <cstdint>

namespace engine::divide {

template <typename T>
struct quotient {
  T quot;
  T rem;
};

namespace detail {
// A 32/16 division that faults: AX and DX as the trap, or whatever the
// interrupt 0 vector holds, leaves them.
quotient<uint16_t> fault32(uint32_t dividend);
}  // namespace detail

// 32-bit dividend by 16-bit divisor (DX:AX / r16). Inline: the race divides
// dozens of times a tick; only a fault leaves the line.
inline quotient<int16_t> idiv32(int32_t dividend, int16_t divisor) {
  const int64_t q = divisor == 0 ? INT64_MAX : int64_t{dividend} / divisor;
  if (q < INT16_MIN || q > INT16_MAX) [[unlikely]] {
    const quotient<uint16_t> r = detail::fault32(static_cast<uint32_t>(dividend));
    return {static_cast<int16_t>(r.quot), static_cast<int16_t>(r.rem)};
  }
  return {static_cast<int16_t>(q), static_cast<int16_t>(int64_t{dividend} % divisor)};
}
// The quotient fits in a word exactly when the high word is below the
// divisor, which also refuses a zero divisor.
inline quotient<uint16_t> div32(uint32_t dividend, uint16_t divisor) {
  if ((dividend >> 16) >= divisor) [[unlikely]]
    return detail::fault32(dividend);
  return {static_cast<uint16_t>(dividend / divisor), static_cast<uint16_t>(dividend % divisor)};
}
// 16-bit dividend by 8-bit divisor (AX / r8).
quotient<int8_t> idiv16(int16_t dividend, int8_t divisor);
quotient<uint8_t> div16(uint16_t dividend, uint8_t divisor);

// Quotient only, the common case.
inline int16_t sdiv(int32_t dividend, int16_t divisor) { return idiv32(dividend, divisor).quot; }
inline uint16_t udiv(uint32_t dividend, uint16_t divisor) { return div32(dividend, divisor).quot; }

}  // namespace engine::divide
