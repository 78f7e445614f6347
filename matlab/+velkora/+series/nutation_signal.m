function [g, dg] = nutation_signal(pulse_us, pulse90_us, offset_hz)
%NUTATION_SIGNAL The transverse magnetisation a hard pulse leaves, as the receiver reads it.
%   [g, dg] = velkora.series.nutation_signal(pulse_us, pulse90_us, offset_hz)
%
%   pulse_us    the pulses' lengths, us (a column)
%   pulse90_us  the 90 degree pulse on resonance, us: the nutation rate is
%               a quarter turn per pulse90_us
%   offset_hz   the line's offset from SF, Hz
%
%   A hard pulse of phase 0 turns the magnetisation, from equilibrium
%   (0, 0, 1), about the effective field (w1, 0, dw) of the frame turning
%   at SF, w1 = (pi/2)/pulse90_us and dw = 2*pi*offset_hz*1e-6 rad/us, by
%   the angle |(w1, 0, dw)|*pulse_us. With n = (w1, 0, dw)/|(w1, 0, dw)|
%   and that angle phi, Rodrigues' rotation gives
%     (x, y) = (n_x*n_z*(1 - cos(phi)), -n_x*sin(phi))
%   and the receiver reads -y + 1i*x (a 90 degree pulse on resonance
%   reads 1):
%     g = n_x*sin(phi) + 1i*n_x*n_z*(1 - cos(phi))
%   Off resonance the pulse turns less far from z and the line comes out
%   with a phase that grows with the pulse; relaxation during the pulse
%   is left out. dg is the derivative of g in pulse90_us.

  w1 = (pi / 2) / pulse90_us;
  dw = 2 * pi * offset_hz * 1e-6;
  w = hypot(w1, dw);
  nx = w1 / w;
  nz = dw / w;
  phi = w * pulse_us;
  g = nx * sin(phi) + 1i * nx * nz * (1 - cos(phi));
  % Derivatives in w1, then in pulse90_us: dw1/dpulse90 = -w1/pulse90.
  dnx = dw ^ 2 / w ^ 3;
  dnz = -w1 * dw / w ^ 3;
  dphi = pulse_us * (w1 / w);
  dg_dw1 = dnx * sin(phi) + nx * cos(phi) .* dphi + ...
           1i * ((dnx * nz + nx * dnz) * (1 - cos(phi)) + nx * nz * sin(phi) .* dphi);
  dg = dg_dw1 * (-w1 / pulse90_us);
end
