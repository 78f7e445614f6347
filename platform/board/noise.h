// Gaussian noise that every platform draws alike: integer hashing and the
// four correctly rounded operations only, with no call into the C runtime's
// mathematics, so a Windows and a Linux build give the same samples to the
// last bit. Fast enough to fill a fetch of 16384 points in a few tens of
// microseconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "loop_path.h"

namespace velkora_sim {

// The next value of the splitmix64 sequence in state.
inline std::uint64_t splitmix64(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A well-mixed 64-bit key from two values (splitmix64 finalisation).
std::uint64_t mix_keys(std::uint64_t a, std::uint64_t b);

// Standard normal values, a stream determined by its key alone: the
// splitmix64 sequence from the key, turned into normal values by the
// ziggurat method (Doornik's version, 256 layers; Marsaglia's tail). Each
// 64-bit draw gives two values, one from each half, when both fall inside
// their layer's rectangle, as nearly all do; the rare others draw what
// they need from a second sequence, keyed by mix_keys(key, 1), so that the
// common case runs as a tight loop.
class NormalStream {
public:
    explicit NormalStream(std::uint64_t key);

    void next_pair(double &first, double &second)
    {
        const std::uint64_t draw = splitmix64(state_);
        first = from_half(static_cast<std::uint32_t>(draw));
        second = from_half(static_cast<std::uint32_t>(draw >> 32));
    }

    // As many pairs as count, times spread, added to first[k] and second[k].
    void add_pairs(double spread, std::size_t count, double *first, double *second,
                   LoopPath path = FASTEST_LOOPS);

    static constexpr unsigned LAYERS = 256;

private:
    // A half draw: the low 8 bits pick the layer, the high 24 a uniform u
    // on [-1, 1) in steps of 2^-23.
    double from_half(std::uint32_t half)
    {
        const unsigned layer = half & (LAYERS - 1);
        const double u = static_cast<double>(half >> 8) * 0x1p-23 - 1.0;
        if (u < inner_[layer] && -u < inner_[layer]) {
            return u * width_[layer];
        }
        return outside_rectangle(layer, u);
    }

    double uniform_above_zero();  // in (0, 1], from the second sequence
    double outside_rectangle(unsigned layer, double u);
    double tail(bool negative);

    std::uint64_t state_;
    std::uint64_t spare_state_;  // the second sequence
    const double *width_;   // of each layer, and 0 above the last
    const double *inner_;   // the share of each layer's width under the curve for sure
    const double *height_;  // of the curve at each layer's width
};

}  // namespace velkora_sim
