function values = baseline_real_part(m, line)
%BASELINE_REAL_PART A measurement's spectrum as its baseline panel shows it: absorptive, in counts.
%   values = velkora.draw.baseline_real_part(m, line)
%
%   m     a measurement of velkora_measure (checked by the caller)
%   line  its strongest line (velkora.spectrum.strongest_line)
%
%   The spectrum's raw real part shows every line's dispersion wings
%   across the whole width, and after a long transient time the lines
%   differ in phase by far more than one zero-order turn can mend: the
%   absorption spectrum of velkora_process (automatic phases, back
%   prediction, no zero fill) is the baseline, its noise on both sides of
%   zero. A measurement velkora_process refuses (an SF of 0, say) gets
%   the real part turned by its strongest line's phase. values is in the
%   order of m.f_hz, not divided by num_points.

  try
    s = velkora_process(m);
    values = real(s.spectrum);
  catch
    values = real(double(m.spectrum) * exp(-1i * pi / 180 * line.phase_deg));
  end
end
