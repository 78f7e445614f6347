function region = noise_region(value, caller)
%NOISE_REGION The option NoiseRegion: [] (none) or [lo hi] in ppm.
%   region = velkora.check.noise_region(value, caller)
%
%   Accepts [] or two finite real numbers that differ; anything else
%   raises velkora:badParameter. Whether the region holds enough of a
%   spectrum is velkora.spectrum.region_noise_rms's to say.

  if isnumeric(value) && isempty(value)
    region = [];
    return;
  end
  if ~(isnumeric(value) && numel(value) == 2 && isreal(value) && all(isfinite(value)) && ...
       value(1) ~= value(2))
    error('velkora:badParameter', ['%s: option NoiseRegion must be [lo hi], two different ' ...
          'shifts in ppm of a region free of signal'], caller);
  end
  region = double(value(:)');
end
