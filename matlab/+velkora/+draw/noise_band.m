function band = noise_band(ax, x_limits, low, high)
%NOISE_BAND A light grey band from low to high across an axes, under what is drawn.
%   band = velkora.draw.noise_band(ax, x_limits, low, high)
%
%   Marks where the noise lies (e.g. within +-2 rms); nothing is drawn when
%   the noise is unknown (NaN) or zero.

  band = [];
  if ~(isfinite(low) && isfinite(high) && high > low)
    return;
  end
  band = patch(x_limits([1 2 2 1]), [low low high high], [0.83 0.83 0.83], 'Parent', ax, ...
               'EdgeColor', 'none');
end
