// The fast loops of a fetch (a line's samples, the noise, the rounding to
// 32 bits) each come in two forms: a plain one, and, where the compiler
// targets SSE2 (every x86-64 build), one that takes two values at a time
// with the same operations in the same order. A fetch runs the SSE2 form
// where there is one; the tests run both and hold them to the same bits.
#pragma once

namespace velkora_sim {

enum class LoopPath { PLAIN, SSE2 };

#if defined(__SSE2__)
constexpr bool HAS_SSE2_LOOPS = true;
#else
constexpr bool HAS_SSE2_LOOPS = false;
#endif

// Asking for SSE2 where there is none runs the plain loop.
constexpr LoopPath FASTEST_LOOPS = HAS_SSE2_LOOPS ? LoopPath::SSE2 : LoopPath::PLAIN;

}  // namespace velkora_sim
