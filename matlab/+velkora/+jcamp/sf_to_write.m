function sf_mhz = sf_to_write(params, caller)
%SF_TO_WRITE A measurement's params.SF, MHz, as a file must give it: one finite number above 0.
%   sf_mhz = velkora.jcamp.sf_to_write(params, caller)
%
%   Refuses anything else with velkora:badParameter.

  sf_mhz = [];
  if isfield(params, 'SF')
    sf_mhz = params.SF;
  end
  if ~(isnumeric(sf_mhz) && isscalar(sf_mhz) && isreal(sf_mhz) && isfinite(sf_mhz) && sf_mhz > 0)
    error('velkora:badParameter', '%s: the measurement''s params.SF is not a frequency above 0', ...
          caller);
  end
end
