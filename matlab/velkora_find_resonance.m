function r = velkora_find_resonance(p, varargin)
%VELKORA_FIND_RESONANCE Measure once and find the strongest line's offset from SF.
%   r = velkora_find_resonance(p)
%   r = velkora_find_resonance(p, 'Quiet', true)
%   r = velkora_find_resonance()
%
%   Runs one measurement (velkora_measure, with the same p and options) and
%   locates the strongest line of its spectrum between the frequency bins:
%   the spectrum of a decaying line is fitted exactly over the bins of its
%   upper half, after the tail of the next strongest line, fitted alike,
%   is taken away. A bin is sw_khz*1000/num_points Hz. A narrow line (one
%   that lasts through much of the acquisition) at ordinary noise is
%   placed within a tenth of a bin; a broad one less well, as its signal
%   lies in few bins, each with the noise of the whole spectrum: a line
%   of T2 2 ms in the usual 327 ms window, at an snr of about 40 (one
%   scan of the usual experiment), within about 0.3 bin.
%
%   How far to trust it: snr is the line's height in the magnitude
%   spectrum divided by twice the rms noise (the standard deviation of
%   the spectrum's real part away from the lines, a low-order baseline
%   taken away in stretches of it). Noise alone gives an snr of about 2
%   (its highest bin of 16384 stands near 4.4 times the rms noise).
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
%     offset_hz    the line's frequency minus SF, Hz
%     SF           the transmit frequency that puts the line on resonance,
%                  MHz: p.SF + offset_hz/1e6
%     snr          the line's height over twice the rms noise
%     measurement  the measurement (see velkora_measure)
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
  options = measure_options(varargin, 'velkora_find_resonance');
  m = velkora_measure(p, 'Quiet', options.Quiet, options.pass_on{:});
  sw_hz = 1000 * m.sw_khz;
  line = strongest_line(m);
  offset_hz = line.offset_hz;
  snr = line.snr;

  r = struct();
  r.offset_hz = offset_hz;
  r.SF = m.params.SF + offset_hz / 1e6;
  r.snr = snr;
  r.measurement = m;
  if ~options.Quiet
    fprintf('strongest line %+.2f Hz from SF (snr %.3g): SF = %.8f MHz puts it on resonance\n', ...
            offset_hz, snr, r.SF);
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
