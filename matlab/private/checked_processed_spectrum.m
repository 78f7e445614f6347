function s = checked_processed_spectrum(s, caller)
%CHECKED_PROCESSED_SPECTRUM A processed spectrum, its fields checked.
%   s = checked_processed_spectrum(s, caller)
%
%   Refuses with velkora:badParameter anything but a scalar struct with
%   f_hz and ppm (real, finite columns of one length, at least 1),
%   spectrum (a finite numeric column of that length), sf_mhz (a finite
%   number above 0) and noise_rms (a real number, 0 or more, or NaN when
%   unknown). The fields it may carry besides are checked when present:
%   params (a scalar struct), started and driver (one row of text),
%   phase0_deg, phase1_deg and lb_hz (finite real numbers).

  needed = {'f_hz', 'ppm', 'spectrum', 'sf_mhz', 'noise_rms'};
  if ~(isstruct(s) && isscalar(s) && all(isfield(s, needed)))
    error('velkora:badParameter', '%s: a processed spectrum has the fields %s', caller, ...
          strjoin(needed, ', '));
  end
  n = numel(s.ppm);
  vectors = {s.f_hz, s.ppm, s.spectrum};
  if ~(n >= 1 && all(cellfun(@(c) isnumeric(c) && iscolumn(c) && numel(c) == n && ...
                                   all(isfinite(c)), vectors)) && ...
       isreal(s.f_hz) && isreal(s.ppm))
    error('velkora:badParameter', ['%s: the processed spectrum''s f_hz, ppm and spectrum ' ...
          'must be finite columns of one length'], caller);
  end
  if ~(is_real_number(s.sf_mhz) && isfinite(s.sf_mhz) && s.sf_mhz > 0)
    error('velkora:badParameter', '%s: the processed spectrum''s sf_mhz must be above 0', caller);
  end
  if ~(is_real_number(s.noise_rms) && (isnan(s.noise_rms) || (s.noise_rms >= 0 && ...
                                                              isfinite(s.noise_rms))))
    error('velkora:badParameter', ['%s: the processed spectrum''s noise_rms must be 0 or ' ...
          'more, or NaN'], caller);
  end
  if isfield(s, 'params') && ~(isstruct(s.params) && isscalar(s.params))
    error('velkora:badParameter', '%s: the processed spectrum''s params must be a struct', caller);
  end
  for name = {'started', 'driver'}
    if isfield(s, name{1}) && ~is_text_row(s.(name{1}))
      error('velkora:badParameter', '%s: the processed spectrum''s %s must be text', caller, ...
            name{1});
    end
  end
  for name = {'phase0_deg', 'phase1_deg', 'lb_hz'}
    if isfield(s, name{1}) && ~(is_real_number(s.(name{1})) && isfinite(s.(name{1})))
      error('velkora:badParameter', '%s: the processed spectrum''s %s must be a number', ...
            caller, name{1});
    end
  end
end

function ok = is_real_number(value)
  ok = isnumeric(value) && isscalar(value) && isreal(value);
end

