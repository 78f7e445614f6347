function height = line_heights(first_value, start_value, log_decay, n, samples_before, predicted)
%LINE_HEIGHTS The height of each fitted line's top in a spectrum of velkora_process.
%   height = velkora.spectrum.line_heights(first_value, start_value, log_decay, n, samples_before, predicted)
%
%   first_value     abs of each line's amplitude at the first sample
%   start_value     abs of its amplitude samples_before samples earlier,
%                   at the start of the phase's time axis
%   log_decay       real(s) of each line's pole with the line broadening
%                   (negative: the line decays as exp(log_decay*k))
%   n               the FID's samples
%   predicted       true when the FID's start was predicted back
%
%   A line a*z^k summed over its n samples peaks at its own offset at
%   abs(a)*(1 - r^n)/(1 - r), r = abs(z); predicted back to the start it
%   is A*((1 - r^(n+D))/(1 - r) - 1/2), the first point there counted
%   half. Exact, truncation included, whatever the zero-filling.

  if predicted
    height = start_value .* (expm1((n + samples_before) * log_decay) ./ expm1(log_decay) - 0.5);
  else
    height = first_value .* expm1(n * log_decay) ./ expm1(log_decay);
  end
end
