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
%   is taken away. A line at ordinary noise is placed within a tenth of a
%   bin (sw_khz*1000/num_points Hz). Keep the line inside the central 80 %
%   of the spectral width, where the receiver passes it at full height.
%
%   Fields of r:
%     offset_hz    the line's frequency minus SF, Hz
%     SF           the transmit frequency that puts the line on resonance,
%                  MHz: p.SF + offset_hz/1e6
%     measurement  the measurement (see velkora_measure)
%
%   Options: as velkora_measure ('Quiet', 'Timeout', 'Wait'); unless
%   'Quiet', the line found is printed after the report.
%
%   Example: put the line on resonance, then measure there.
%     r = velkora_find_resonance(struct('SF', 21.3));
%     m = velkora_measure(struct('SF', r.SF));
%
%   See also velkora_measure, velkora_nutation, velkora_plot.

  if nargin < 1
    p = [];
  end
  m = velkora_measure(p, varargin{:});
  offset_hz = strongest_line_offset(m.spectrum, m.f_hz, 1000 * m.sw_khz);

  r = struct();
  r.offset_hz = offset_hz;
  r.SF = m.params.SF + offset_hz / 1e6;
  r.measurement = m;
  if ~quiet_wanted(varargin)
    fprintf('strongest line %+.2f Hz from SF: SF = %.8f MHz puts it on resonance\n', ...
            offset_hz, r.SF);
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
