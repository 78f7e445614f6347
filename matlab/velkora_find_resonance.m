function r = velkora_find_resonance(p, varargin)
%VELKORA_FIND_RESONANCE Measure once and find the strongest line's offset from SF.
%   r = velkora_find_resonance(p)
%   r = velkora_find_resonance(p, 'Quiet', true)
%   r = velkora_find_resonance()
%
%   Runs one measurement (velkora_measure, with the same p and options) and
%   finds its strongest line through a model of the FID: lines as damped
%   sinusoids, the receiver's DC offset as a constant and the probe's
%   ring-down as components far broader than any line, all fitted
%   together by least squares. The strongest line is the one that stands
%   highest in the spectrum; DC and ring-down are terms of their own and
%   never the line, however large. Its offset comes from the fit, not from
%   a bin, with its standard error offset_sd_hz: about 0.1 Hz (a thirtieth
%   of a bin) for a line of snr 25 and T2 20 ms in the usual 327 ms
%   window, 0.2 Hz for one of T2 2 ms at an snr of 40, 0.003 Hz for the
%   usual experiment's line of 8 scans.
%
%   How far to trust it: snr is the line's height in the magnitude
%   spectrum (at its own offset, from the fit) divided by twice the rms
%   noise of the spectrum's real part (the fit's noise per sample times
%   sqrt(num_points), whatever the lines, the DC and the ring-down). When
%   no line stands above the noise (noise alone, an empty band with a DC
%   offset), offset_hz and snr are those of the highest point of the
%   spectrum once the DC and the ring-down are taken away: an snr of
%   about 2. The standard error holds while the model holds: Lorentzian
%   lines (exponential decays) in white noise; lines closer than about a
%   width at low snr are taken for one.
%
%   Warnings:
%     velkora:weakLine  snr is below 5: the "line" may be noise (always
%                       on noise alone, never at an snr of 20 or more)
%     velkora:edgeLine  the line lies in the outer tenth of the band on
%                       either side, |offset_hz| > 0.4*sw_khz*1000, where
%                       the receiver's filter passes less and a line from
%                       outside the band folds in: widen SW or move SF
%
%   Fields of r:
%     offset_hz     the line's frequency minus SF, Hz
%     offset_sd_hz  its standard error, Hz (NaN when no line was found)
%     fwhm_hz       the line's full width at half height, Hz (NaN when
%                   no line was found)
%     SF            the transmit frequency that puts the line on
%                   resonance, MHz: p.SF + offset_hz/1e6
%     snr           the line's height over twice the rms noise (above)
%     measurement   the measurement (see velkora_measure)
%
%   Options: as velkora_measure ('Quiet', 'Timeout', 'Wait', 'Cycle');
%   unless 'Quiet', the line found is printed after the report. Errors:
%   as velkora_measure.
%
%   Example: put the line on resonance, then measure there.
%     r = velkora_find_resonance(struct('SF', 21.3));
%     m = velkora_measure(struct('SF', r.SF));
%
%   See also velkora_measure, velkora_nutation, velkora_plot.

  if nargin < 1
    p = [];
  end
  options = velkora.board.measure_options(varargin, 'velkora_find_resonance');
  m = velkora_measure(p, 'Quiet', options.Quiet, options.pass_on{:});
  sw_hz = 1000 * m.sw_khz;
  line = velkora.spectrum.strongest_line(m);
  offset_hz = line.offset_hz;
  snr = line.snr;

  r = struct();
  r.offset_hz = offset_hz;
  r.offset_sd_hz = line.offset_sd_hz;
  r.fwhm_hz = line.fwhm_hz;
  r.SF = m.params.SF + offset_hz / 1e6;
  r.snr = snr;
  r.measurement = m;
  if ~options.Quiet
    fprintf(['strongest line %+.3f +- %.2g Hz from SF (snr %.3g): SF = %.8f MHz puts it on ' ...
             'resonance\n'], offset_hz, r.offset_sd_hz, snr, r.SF);
  end
  weakest_snr = 5;
  if ~(snr >= weakest_snr)
    warning('velkora:weakLine', ['the strongest line stands at an snr of %.3g, below %g: ' ...
            'it may be noise: more scans, or another SF'], snr, weakest_snr);
  end
  if abs(offset_hz) > 0.4 * sw_hz
    warning('velkora:edgeLine', ['the line at %+.1f Hz lies in the outer tenth of the ' ...
            'band (beyond %.1f Hz), where a line from outside folds in: widen SW or move SF'], ...
            offset_hz, 0.4 * sw_hz);
  end
end
