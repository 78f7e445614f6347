function r = velkora_noise(p, varargin)
%VELKORA_NOISE Measure the receiver's noise: one run with the transmitter at amplitude 0.
%   r = velkora_noise(p)
%   r = velkora_noise(p, 'Quiet', true)
%   r = velkora_noise()
%
%   Runs one measurement (velkora_measure) with p.amplitude set to 0, so
%   that nothing is excited, and takes the standard deviation of each
%   channel over the acquired points. Noise adds up as the square root of
%   the number of scans, so per_scan_counts is what one scan carries.
%
%   Fields of r:
%     std_counts       1-by-2: standard deviation of the first and the
%                      second channel's sum, counts
%     per_scan_counts  1-by-2: std_counts / sqrt(num_scans)
%     measurement      the measurement (see velkora_measure)
%
%   Options: as velkora_measure ('Quiet', 'Timeout', 'Wait'); unless
%   'Quiet', the result is printed after the report.
%
%   Example: the noise of one scan, with 16 scans to average over.
%     r = velkora_noise(struct('num_scans', 16));
%     r.per_scan_counts
%
%   See also velkora_measure.

  if nargin < 1 || isequal(p, [])
    p = struct();
  end
  q = p;
  if isstruct(q)
    q.amplitude = 0;
  end
  m = velkora_measure(q, varargin{:});

  r = struct();
  r.std_counts = [std(real(m.fid)), std(imag(m.fid))];
  r.per_scan_counts = r.std_counts / sqrt(m.params.num_scans);
  r.measurement = m;
  if ~quiet_wanted(varargin)
    fprintf('noise: %.4g and %.4g counts in the sum of %d scans, %.4g and %.4g per scan\n', ...
            r.std_counts, m.scans, r.per_scan_counts);
  end
end

function quiet = quiet_wanted(args)
  quiet = false;
  for k = 1:2:numel(args) - 1
    if ischar(args{k}) && strcmpi(args{k}, 'Quiet')
      value = args{k + 1};
      if ~((isnumeric(value) || islogical(value)) && isscalar(value) && isreal(value))
        error('velkora:badParameter', 'option Quiet must be true or false');
      end
      quiet = value ~= 0;
    end
  end
end
