function m = measurement(m, caller)
%MEASUREMENT A measurement of velkora_measure, its fields checked.
%   m = velkora.check.measurement(m, caller)
%
%   Refuses with velkora:badParameter anything but a scalar struct with
%   the fields velkora_measure gives, of the right class and size: params
%   (a scalar struct), sw_khz (a finite number above 0), t, fid, f_hz and
%   spectrum (vectors of one length, at least 1; fid and spectrum numeric,
%   t and f_hz real). Other fields are not looked at.

  needed = {'params', 'sw_khz', 't', 'fid', 'f_hz', 'spectrum'};
  if ~(isstruct(m) && isscalar(m) && all(isfield(m, needed)))
    error('velkora:badParameter', '%s: the first input must be a measurement of velkora_measure', ...
          caller);
  end
  n = numel(m.fid);
  same_columns = n >= 1 && is_column(m.t, n) && is_column(m.fid, n) && ...
                 is_column(m.f_hz, n) && is_column(m.spectrum, n);
  if ~(same_columns && isreal(m.t) && isreal(m.f_hz) && ...
       isstruct(m.params) && isscalar(m.params) && ...
       isnumeric(m.sw_khz) && isscalar(m.sw_khz) && isreal(m.sw_khz) && ...
       isfinite(m.sw_khz) && m.sw_khz > 0)
    error('velkora:badParameter', ['%s: the measurement''s fields are not those of ' ...
          'velkora_measure (t, fid, f_hz and spectrum vectors of one length, sw_khz above 0)'], ...
          caller);
  end
end

function ok = is_column(value, n)
  ok = isnumeric(value) && iscolumn(value) && numel(value) == n;
end
