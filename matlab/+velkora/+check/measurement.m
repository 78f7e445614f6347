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
  same_columns = n >= 1 && velkora.check.are_columns(n, m.t, m.fid, m.f_hz, m.spectrum);
  if ~(same_columns && isreal(m.t) && isreal(m.f_hz) && ...
       isstruct(m.params) && isscalar(m.params) && ...
       velkora.check.is_finite_scalar(m.sw_khz) && m.sw_khz > 0)
    error('velkora:badParameter', ['%s: the measurement''s fields are not those of ' ...
          'velkora_measure (t, fid, f_hz and spectrum vectors of one length, sw_khz above 0)'], ...
          caller);
  end
end
