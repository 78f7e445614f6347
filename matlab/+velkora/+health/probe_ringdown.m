function r = probe_ringdown(time_us, u, noise_rms)
%PROBE_RINGDOWN The probe's ring-down from the first points after pulses: its start, decay and end in the noise.
%   r = velkora.health.probe_ringdown(time_us, u, noise_rms)
%
%   time_us    column: each point's time from the end of its pulse, us
%   u          column: its value of one scan in the ideal receiver's frame
%              (as velkora_health frames them), complex counts
%   noise_rms  the noise per scan of each part of u, counts
%
%   The ring-down is one exponential, counts * exp(-t / tau), at the
%   probe's tuning: its size does not turn. Sorted by time, the points
%   from the first on that stand more than 4 noise rms clear of zero (a
%   point of noise alone does so once in 3000) are fitted with a straight
%   line in log |u|, each weighted by its |u|^2, the inverse of the
%   variance of its logarithm.
%
%   Fields of r:
%     counts     the ring-down at the end of the pulse, counts per scan;
%                0 when the first point is already within 4 noise rms
%     tau_us     its decay constant, us; NaN when fewer than two points
%                stand clear, when they do not fall, or when one is not
%                finite (a receiver whose imbalance cannot be undone)
%     trans_time_us  the least time from the end of the pulse at which it
%                is under one noise rms: tau * log(counts / noise_rms), or
%                the first point's time when that one is already in the
%                noise; NaN when tau is
%     time_us, magnitude  the points, sorted, for the picture
%     fitted     the points fitted (a logical column)

  [time_us, order] = sort(time_us(:));
  magnitude = abs(u(order));
  clear_of_noise = magnitude > 4 * noise_rms;
  last = find(~clear_of_noise, 1) - 1;
  if isempty(last)
    last = numel(magnitude);
  end
  fitted = false(size(magnitude));
  fitted(1:last) = true;

  r = struct('counts', NaN, 'tau_us', NaN, 'trans_time_us', NaN, 'time_us', time_us, ...
             'magnitude', magnitude, 'fitted', fitted);
  if last == 0
    r.counts = 0;
    r.trans_time_us = time_us(1);
    return;
  end
  if last < 2 || time_us(last) == time_us(1) || ~all(isfinite(magnitude(1:last)))
    return;
  end
  weights = magnitude(1:last) .^ 2;
  design = [ones(last, 1), time_us(1:last)];
  coefficients = (design' * (weights .* design)) \ (design' * (weights .* log(magnitude(1:last))));
  if ~(coefficients(2) < 0)
    return;
  end
  r.counts = exp(coefficients(1));
  r.tau_us = -1 / coefficients(2);
  r.trans_time_us = max(0, r.tau_us * log(r.counts / noise_rms));
end
