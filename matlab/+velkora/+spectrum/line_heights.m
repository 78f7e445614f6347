function height = line_heights(first_value, start_value, log_decay, n, samples_before, predicted, gauss, origin)
%LINE_HEIGHTS The height of each fitted line's top in a spectrum of velkora_process.
%   height = velkora.spectrum.line_heights(first_value, start_value, log_decay, n, samples_before, predicted)
%   height = velkora.spectrum.line_heights(..., gauss, origin)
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
%
%   gauss, origin   the lines' Gaussian decays per sample squared and the
%                   samples from the end of the pulse to the first
%                   (velkora.model.voigt_columns): a Voigt line's height
%                   is the Lorentzian's times the sum of its envelope over
%                   the n samples against the Lorentzian envelope's (its
%                   predicted start taken as the Lorentzian's: a few
%                   samples, over which the Gaussian hardly acts)

  if predicted
    height = start_value .* (expm1((n + samples_before) * log_decay) ./ expm1(log_decay) - 0.5);
  else
    height = first_value .* expm1(n * log_decay) ./ expm1(log_decay);
  end
  if nargin > 6
    k = (0:n - 1)';
    for j = find(gauss(:)' > 0)
      lorentz = exp(log_decay(j) * k);
      height(j) = height(j) * sum(lorentz .* exp(-gauss(j) * (k .^ 2 + 2 * origin * k))) / ...
                  sum(lorentz);
    end
  end
end
