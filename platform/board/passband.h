// The decimating receiver's filter: what it lets through of a line at a
// given offset from the transmit frequency, and where the decimated samples
// show what it lets through.
#pragma once

namespace velkora_sim {

// Amplitude gain at offset_hz for the actual spectral width width_hz: 1 up
// to 0.4 width, a raised cosine falling to 0 at 0.6 width, 0 beyond.
double passband_gain(double offset_hz, double width_hz);

// The offset folded into [-width/2, width/2], as sampling at width_hz
// shows it.
double heard_offset(double offset_hz, double width_hz);

}  // namespace velkora_sim
