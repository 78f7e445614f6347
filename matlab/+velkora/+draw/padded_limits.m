function limits = padded_limits(values, band)
%PADDED_LIMITS Axis limits from the lowest to the highest value, with room, 0 and a band inside.
%   limits = velkora.draw.padded_limits(values, band)
%
%   values  a column (NaN is passed over)
%   band    [low high] that must show too, e.g. the noise band
%
%   6 % of the height is added above, and below unless the lowest is 0
%   (a magnitude starts at the axis).

  low = min([values; band(1); 0]);
  high = max([values; band(2); 0]);
  room = 0.06 * max(high - low, eps);
  limits = [low - room * (low < 0), high + room];
end
