function m = velkora_sum(a, varargin)
%VELKORA_SUM Add the runs of an array as one measurement, each first aligned on its line if asked.
%   m = velkora_sum(a)
%   m = velkora_sum(a, 'Align', true)
%
%   a is an array of velkora_array whose runs share SF, the spectral
%   width and the number of points (an array over 'run', or over the
%   pulse, amplitude, phase, delay or scans). The runs' FIDs are added
%   into one measurement, as velkora_measure returns it: the other
%   functions (velkora_process, velkora_plot, velkora_write_jcamp) take
%   it as they take one measurement.
%
%   Options (name-value pairs, names in any case):
%     'Align'  true or false (default false). A field that drifts moves
%              the line from run to run: the plain sum is broader and
%              lower than each run. true first shifts each run's FID by
%              its line's offset against the first run's (a.line's
%              offset_hz, read from the model of each FID), as MR
%              spectroscopy does before averaging:
%                fid_k .* exp(-2i*pi*(offset_k - offset_1)*(t + trans_time))
%              so that each line lands where the first run's lies, with
%              its phase at the end of the pulse kept. Every run must
%              hold a line. It mends a drift between runs; a drift
%              within a run still broadens that run's line.
%
%   Fields of m: those of velkora_measure, with
%     fid, spectrum  the sum of the runs' (aligned) FIDs, and its spectrum
%     scans          the scans of every run, summed
%     params, report, started, driver, sw_khz, t, f_hz, cycle, wait_s,
%                    note, toolbox   the first run's
%     status         the last run's
%     saturated      true when any run was
%   and
%     shift_hz       each run's shift, Hz (a column; 0 without 'Align')
%
%   Errors: velkora:badParameter (a is not an array of velkora_array, its
%   runs differ in SF, spectral width or points, a bad option, 'Align'
%   with a run that holds no line).
%
%   Example: ten repeats on a drifting magnet, added aligned
%     a = velkora_array(struct('num_scans', 4), 'run', 1:10);
%     m = velkora_sum(a, 'Align', true);
%     velkora_plot(velkora_process(m))
%
%   See also velkora_array, velkora_process, velkora_plot.

  caller = 'velkora_sum';
  if nargin < 1
    error('velkora:badParameter', '%s: give an array of velkora_array', caller);
  end
  a = velkora.check.array(a, caller);
  options = velkora.check.options(varargin, struct('Align', false), caller);
  align = velkora.check.flag(options.Align, 'Align', caller);
  runs = a.m;
  first = runs(1);
  for k = 2:numel(runs)
    if ~(numel(runs(k).fid) == numel(first.fid) && runs(k).sw_khz == first.sw_khz && ...
         runs(k).params.SF == first.params.SF)
      error('velkora:badParameter', ['%s: run %d differs from the first in SF, spectral ' ...
            'width or points: its spectrum lies on other frequencies'], caller, k);
    end
  end
  shift_hz = zeros(numel(runs), 1);
  if align
    offsets = [a.line.offset_hz]';
    missing = find(~isfinite(offsets), 1);
    if ~isempty(missing)
      error('velkora:badParameter', '%s: run %d holds no line to align it by', caller, missing);
    end
    shift_hz = offsets - offsets(1);
  end

  fid = zeros(size(first.fid));
  for k = 1:numel(runs)
    % From the end of the pulse, so that a line's phase there is kept.
    since_pulse_s = runs(k).t + 1e-6 * runs(k).params.trans_time;
    fid = fid + double(runs(k).fid) .* exp(-2i * pi * shift_hz(k) * since_pulse_s);
  end
  m = first;
  m.status = runs(end).status;
  m.scans = sum(arrayfun(@(run) velkora.record.scan_count(run), runs));
  m.fid = fid;
  m.spectrum = fftshift(fft(fid));
  m.saturated = any([runs.saturated]);
  m.shift_hz = shift_hz;
end
