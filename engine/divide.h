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

// 32-bit dividend by 16-bit divisor (DX:AX / r16).
quotient<int16_t> idiv32(int32_t dividend, int16_t divisor);
quotient<uint16_t> div32(uint32_t dividend, uint16_t divisor);
// 16-bit dividend by 8-bit divisor (AX / r8).
quotient<int8_t> idiv16(int16_t dividend, int8_t divisor);
quotient<uint8_t> div16(uint16_t dividend, uint8_t divisor);

// Quotient only, the common case.
inline int16_t sdiv(int32_t dividend, int16_t divisor) { return idiv32(dividend, divisor).quot; }
inline uint16_t udiv(uint32_t dividend, uint16_t divisor) { return div32(dividend, divisor).quot; }

}  // namespace engine::divide
