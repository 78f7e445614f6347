function [values, values_sd, line] = line_signals(measurements)
%LINE_SIGNALS One line's signal in every run of a series, with its standard error.
%   [values, values_sd, line] = velkora.series.line_signals(measurements)
%
%   measurements  the runs of a series, a struct array of measurements of
%                 velkora_measure (one spectral width and point count)
%
%   The lines are found once, by the model of the FID (velkora.model.fid_lines), in the
%   run whose spectrum stands highest once the mean of its last quarter is
%   taken away; the strongest of them, the one that stands highest in the
%   spectrum, is followed. In every run the amplitudes of all those lines,
%   of the ring-down's components and of the constant are then solved
%   linearly at the offsets and widths found (velkora.model.line_amplitudes). So the DC
%   offset, the ring-down and the other lines are terms of their own and
%   add nothing to the followed line's signal, and the signal is the
%   line's whole amplitude, not its value at one bin.
%
%   values     the followed line's complex amplitude in each run,
%              extrapolated back to the end of the pulse (trans_time
%              before the first sample): counts summed over the scans, a
%              column (NaN when no line was found)
%   values_sd  the standard error of each value's real part, and equally
%              of its imaginary part, from the run's own noise
%   line       the followed line: offset_hz, offset_sd_hz, fwhm_hz (Hz,
%              from the fit of the reference run), reference (that run's
%              index) and found (false when no line stood above the noise
%              there)

  count = numel(measurements);
  strength = zeros(count, 1);
  for k = 1:count
    fid = double(measurements(k).fid(:));
    tail = fid(floor(3 * numel(fid) / 4) + 1:end);
    strength(k) = max(abs(fft(fid - sum(tail) / max(numel(tail), 1))));
  end
  [~, reference] = max(strength);
  m = measurements(reference);
  sw_hz = 1000 * m.sw_khz;
  F = velkora.model.fid_lines(double(m.fid), sw_hz, 1e-6 * m.params.trans_time);

  values = NaN(count, 1);
  values_sd = NaN(count, 1);
  line = struct('offset_hz', NaN, 'offset_sd_hz', NaN, 'fwhm_hz', NaN, ...
                'reference', reference, 'found', ~isempty(F.offset_hz));
  if ~line.found
    return;
  end
  n = numel(m.fid);
  decay = real(F.s);
  [~, followed] = max(abs(F.amplitude) .* expm1(n * decay) ./ expm1(decay));
  line.offset_hz = F.offset_hz(followed);
  line.offset_sd_hz = F.offset_sd_hz(followed);
  line.fwhm_hz = F.fwhm_hz(followed);

  offsets_hz = [F.offset_hz; F.ringdown.offset_hz];
  widths_hz = [F.fwhm_hz; 1 ./ (pi * F.ringdown.tau_s)];
  options = struct('first_sample', F.first_sample, ...
                   'gauss', [F.gauss; zeros(numel(F.ringdown.s), 1)]);
  for k = 1:count
    A = velkora.model.line_amplitudes(double(measurements(k).fid), sw_hz, offsets_hz, widths_hz, ...
                        1e-6 * measurements(k).params.trans_time, options);
    values(k) = A.amplitude0(followed);
    values_sd(k) = A.amplitude0_sd(followed);
  end
end
