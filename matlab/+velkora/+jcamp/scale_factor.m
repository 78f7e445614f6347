function factor = scale_factor(largest)
%SCALE_FACTOR The power of ten that makes the largest value a whole number of 12 digits.
%   factor = velkora.jcamp.scale_factor(largest)

  % Rounding to it is off by at most half a hundred-billionth of the
  % largest.
  factor = 1;
  if largest > 0
    factor = 10 ^ (floor(log10(largest)) - 11);
  end
end
