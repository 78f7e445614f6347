function r = velkora_noise(p, varargin)
%VELKORA_NOISE Measure the receiver's noise: one run with the transmitter at amplitude 0.
%   r = velkora_noise(p)
%   r = velkora_noise(p, 'Quiet', true)
%   r = velkora_noise()
%
%   Runs one measurement (velkora_measure) with p.amplitude set to 0, so
%   that nothing is excited, fits its FID with the model of the lines (a
%   constant for the receiver's DC offset, the probe's ring-down and any
%   line, such as what a run just before left, each a term of its own)
%   and takes the standard deviation of each channel of what the fit
%   leaves: the noise alone, whatever the DC offset. Noise adds up as the
%   square root of the number of scans, so per_scan_counts is what one
%   scan carries.
%
%   Fields of r:
%     std_counts       1-by-2: standard deviation of the noise of the first
%                      and the second channel's sum, counts
%     per_scan_counts  1-by-2: std_counts / sqrt(num_scans * Cycle)
%     dc_counts        1-by-2: the DC offset of the first and the second
%                      channel's sum, counts (the model's constant; 0 with
%                      'Cycle', which cancels it)
%     measurement      the measurement (see velkora_measure)
%
%   Options: as velkora_measure ('Quiet', 'Timeout', 'Wait', 'Cycle');
%   unless 'Quiet', the result is printed after the report. With 'Cycle'
%   the scans of every run count. Errors: as velkora_measure, all inputs
%   checked before the run.
%
%   Example: the noise of one scan, with 16 scans to average over.
%     r = velkora_noise(struct('num_scans', 16));
%     r.per_scan_counts
%
%   See also velkora_measure.

  if nargin < 1
    p = [];
  end
  options = velkora.board.measure_options(varargin, 'velkora_noise');
  params = velkora.board.experiment_parameters(p, 'velkora_noise');
  params.amplitude = 0;
  m = velkora_measure(params, 'Quiet', options.Quiet, options.pass_on{:});

  fid = double(m.fid);
  F = velkora.model.fid_lines(fid, 1000 * m.sw_khz, 0);
  residual = fid - velkora.model.model_samples(F, numel(fid));
  % Samples the model could not fit (first_sample) are left out.
  residual = residual(F.first_sample + 1:end);

  r = struct();
  r.std_counts = [std(real(residual)), std(imag(residual))];
  % The scans programmed, every run of a cycle counted; the board's own
  % count is not trusted to tell how many were summed.
  r.per_scan_counts = r.std_counts / sqrt(m.params.num_scans * options.Cycle);
  r.dc_counts = [real(F.dc), imag(F.dc)];
  r.measurement = m;
  if ~options.Quiet
    fprintf('noise: %.4g and %.4g counts in the sum of %d scans, %.4g and %.4g per scan\n', ...
            r.std_counts, m.scans, r.per_scan_counts);
  end
end
