function line = strongest_line(m)
%STRONGEST_LINE The strongest line of a measurement: offset, height, phase and SNR.
%   line = strongest_line(m)
%
%   m is a measurement of velkora_measure (checked by the caller). Fields:
%     offset_hz  the line's offset from SF between the bins, Hz
%                (strongest_line_offset); 0 for a spectrum of zeros
%     height     the highest point of the magnitude spectrum divided by
%                num_points, counts: a steady signal of amplitude A has A
%     phase_deg  the phase of the FID's component at offset_hz, degrees
%                (-180 to 180): the angle of sum(fid .* exp(-2i*pi*offset_hz*t)),
%                the line's phase at the start of the acquisition
%     snr        the highest point of the magnitude spectrum divided by twice
%                the rms noise of the spectrum (baseline_noise_rms); NaN when
%                the noise cannot be told (fewer than 4 points)
%     noise_rms  that rms noise of the spectrum, counts (not divided)

  spectrum = double(m.spectrum);
  fid = double(m.fid);
  n = numel(fid);
  peak = max(abs(spectrum));
  line = struct('offset_hz', 0, 'height', peak / n, 'phase_deg', 0, 'snr', NaN, ...
                'noise_rms', baseline_noise_rms(spectrum));
  if peak > 0
    line.offset_hz = strongest_line_offset(spectrum, m.f_hz, 1000 * m.sw_khz);
    line.phase_deg = angle(sum(fid .* exp(-2i * pi * line.offset_hz * m.t))) * 180 / pi;
  end
  if line.noise_rms > 0
    line.snr = peak / (2 * line.noise_rms);
  elseif line.noise_rms == 0
    % Data without noise: a line is infinitely clear, nothing at all is not.
    line.snr = Inf * (peak > 0) + NaN * (peak == 0);
  end
end
