function recovered = warn_unless_cycle_recovered(runs, caller)
%WARN_UNLESS_CYCLE_RECOVERED Warn when the first run of a phase cycle read more than the later ones.
%   recovered = velkora.board.warn_unless_cycle_recovered(runs, caller)
%
%   runs    num_points-by-K: each run's FID turned back by its phase step,
%           so that the sample's signal is alike in every run
%   caller  the calling function's name, for the message
%
%   A sample that had not recovered from the run before reads less in the
%   runs that follow the first closely: the first run, after however long
%   a pause, is the strongest. Each run's share of the signal is its
%   projection on the sum of the other runs (whose noise is independent
%   of its own), with each run's offset (the mean of its last quarter)
%   taken away and the FID's first points (a ringing probe's) left out;
%   what does not follow the transmit phase (the DC offset, the
%   quadrature image) lies off the signal's frequencies and hardly
%   projects. The share's standard deviation is the run's noise (from its
%   spectrum's baseline) over that sum's norm. When the first run's share
%   exceeds the mean of the later ones by more than 5 standard deviations
%   of that difference and by more than 2 % of the first, the warning
%   velkora:notRecovered says so, naming 'Wait', and recovered is false.

  recovered = true;
  count = size(runs, 2);
  points = size(runs, 1);
  if count < 2 || points < 16
    return;
  end
  tail = floor(0.75 * points) + 1:points;
  runs = runs - repmat(sum(runs(tail, :), 1) / numel(tail), points, 1);
  % The noise per point and channel, from each run's spectrum.
  noise = zeros(1, count);
  spectra = fft(runs);
  for k = 1:count
    noise(k) = velkora.spectrum.baseline_noise_rms(spectra(:, k)) / sqrt(points);
  end
  % A ringing probe's first points are left out: broadband and large,
  % they would weigh more than the lines, and a receiver's imbalance
  % makes them differ from run to run.
  first = min(max(32, floor(points / 64)), floor(points / 4)) + 1;
  runs = runs(first:end, :);
  summed = sum(runs, 2);
  share = zeros(1, count);
  share_sd = zeros(1, count);
  for k = 1:count
    % On the sum of the other runs, whose noise is not this run's own.
    others = summed - runs(:, k);
    power = real(others' * others);
    if ~(power > 0 && isfinite(power))
      return;
    end
    share(k) = real(others' * runs(:, k)) / power;
    share_sd(k) = noise(k) / sqrt(power);
  end
  later = sum(share(2:end)) / (count - 1);
  difference_sd = sqrt(share_sd(1) ^ 2 + sum(share_sd(2:end) .^ 2) / (count - 1) ^ 2);
  excess = share(1) - later;
  recovered = ~(excess > 5 * difference_sd && excess > 0.02 * share(1));
  if ~recovered
    warning('velkora:notRecovered', ['%s: the later runs of the cycle read %.2f of the ' ...
            'first run''s signal: the sample had not recovered between runs, so the cycle ' ...
            'does not cancel what it should: give ''Wait'' of about 5*T1'], caller, ...
            later / share(1));
  end
end
