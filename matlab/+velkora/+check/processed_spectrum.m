function s = processed_spectrum(s, caller, min_points)
%PROCESSED_SPECTRUM A spectrum of velkora_process, its fields checked.
%   s = velkora.check.processed_spectrum(s, caller)
%   s = velkora.check.processed_spectrum(s, caller, min_points)
%
%   Refuses with velkora:badParameter anything but a scalar struct with
%   the fields velkora_process gives, of the right class and size: f_hz
%   and ppm (real, finite columns of one length, at least min_points,
%   default 1; f_hz ascending), spectrum (a finite numeric column of that
%   length), sf_mhz (a finite number above 0), noise_rms (0 or more, or
%   NaN when unknown), phase0_deg, phase1_deg and lb_hz (finite real
%   numbers) and params (a scalar struct). started and driver, when
%   present, must be one row of text.

  if nargin < 3
    min_points = 1;
  end
  needed = {'f_hz', 'ppm', 'spectrum', 'phase0_deg', 'phase1_deg', 'lb_hz', 'sf_mhz', ...
            'noise_rms', 'params'};
  if ~(isstruct(s) && isscalar(s) && all(isfield(s, needed)))
    error('velkora:badParameter', ['%s: the first input must be a spectrum of ' ...
          'velkora_process, with the fields %s'], caller, strjoin(needed, ', '));
  end
  n = numel(s.ppm);
  if ~(n >= min_points && n >= 1 && velkora.check.are_columns(n, s.f_hz, s.ppm, s.spectrum) && ...
       isreal(s.f_hz) && isreal(s.ppm) && ...
       is_ascending(s.f_hz) && all_finite(s.ppm) && all_finite(s.spectrum))
    error('velkora:badParameter', ['%s: the spectrum''s f_hz (ascending), ppm and spectrum ' ...
          'must be finite columns of one length, at least %d'], caller, max(1, min_points));
  end
  numbers = {'sf_mhz', 'phase0_deg', 'phase1_deg', 'lb_hz'};
  finite_numbers = velkora.check.is_finite_scalar(s.sf_mhz, s.phase0_deg, s.phase1_deg, s.lb_hz);
  if ~(finite_numbers(1) && s.sf_mhz > 0)
    error('velkora:badParameter', '%s: the spectrum''s sf_mhz must be above 0', caller);
  end
  if ~(is_real_number(s.noise_rms) && (isnan(s.noise_rms) || (s.noise_rms >= 0 && ...
                                                              isfinite(s.noise_rms))))
    error('velkora:badParameter', '%s: the spectrum''s noise_rms must be 0 or more, or NaN', ...
          caller);
  end
  if ~all(finite_numbers(2:end))
    error('velkora:badParameter', '%s: the spectrum''s %s must be a finite number', ...
          caller, numbers{find(~finite_numbers(2:end), 1) + 1});
  end
  if ~(isstruct(s.params) && isscalar(s.params))
    error('velkora:badParameter', '%s: the spectrum''s params must be a struct', caller);
  end
  for name = {'started', 'driver'}
    if isfield(s, name{1}) && ~velkora.check.is_text_row(s.(name{1}))
      error('velkora:badParameter', '%s: the spectrum''s %s must be one row of text', caller, ...
            name{1});
    end
  end
end

function ok = is_ascending(f)
  % Strictly ascending and finite, in one pass over the differences: a NaN
  % or an Inf inside leaves a difference that is NaN or not above 0, so
  % with finite ends every point is finite.
  ok = isfinite(f(1)) && isfinite(f(end)) && all(diff(f) > 0);
end

function ok = all_finite(values)
  % A finite sum means no element is NaN or Inf (either would carry into
  % it); only a sum that overflows needs every element looked at.
  ok = isfinite(sum(values)) || all(isfinite(values));
end

function ok = is_real_number(value)
  ok = isnumeric(value) && isscalar(value) && isreal(value);
end
