function s = receiver_noise(runs)
%RECEIVER_NOISE The receiver's noise, DC offset and quadrature imbalance from runs at amplitude 0.
%   s = velkora.health.receiver_noise(runs)
%
%   runs  a cell array of measurements (velkora_measure) with nothing
%         excited; among them several of one scan, to which the noise of
%         the others is compared
%
%   Each run is taken about its own mean, its covariance divided by its
%   number of scans (noise adds as their square root) and pooled: the
%   second channel against the first in the receiver's convention (first
%   = Re u, second = g Im(e^(i phi) u) of a circular noise u) has the
%   standard deviation g times the first's and the correlation sin(phi).
%
%   Fields of s:
%     noise_counts        1-by-2, standard deviation per scan of each channel
%     noise_growth        1-by-3, for 1, 4 and 16 scans: the run's noise over
%                         sqrt(scans) times the single scans' (the first
%                         single scan against the others)
%     dc_counts           1-by-2, mean per scan of each channel
%     dc_sd_counts        1-by-2, the standard error of dc_counts
%     iq_gain, iq_phase_deg, image_rejection_db
%     covariance          2-by-2, per scan
%     samples             how many pairs of values the imbalance rests on

  scans = cellfun(@(m) m.params.num_scans, runs);
  pooled = zeros(2);
  degrees = 0;
  sums = [0 0];
  weight = 0;
  run_rms = zeros(size(runs));
  for k = 1:numel(runs)
    values = [real(runs{k}.fid), imag(runs{k}.fid)];
    points = size(values, 1);
    centred = values - mean(values, 1);
    spread = centred' * centred;
    pooled = pooled + spread / scans(k);
    degrees = degrees + points - 1;
    sums = sums + sum(values, 1);
    weight = weight + scans(k) * points;
    run_rms(k) = sqrt(trace(spread) / (2 * (points - 1)));
  end
  covariance = pooled / degrees;

  single_runs = find(scans == 1);
  reference = sqrt(mean(run_rms(single_runs(2:end)) .^ 2));
  per_scan = zeros(2);
  for k = single_runs
    values = [real(runs{k}.fid), imag(runs{k}.fid)];
    per_scan = per_scan + cov(values) / numel(single_runs);
  end
  growth = NaN(1, 3);
  counts = [1 4 16];
  for j = 1:3
    chosen = find(scans == counts(j), 1);
    if j == 1
      chosen = single_runs(1);
    end
    if ~isempty(chosen)
      growth(j) = run_rms(chosen) / (sqrt(counts(j)) * reference);
    end
  end

  s = struct();
  s.noise_counts = sqrt(diag(per_scan))';
  s.noise_growth = growth;
  s.dc_counts = sums / weight;
  s.dc_sd_counts = sqrt(diag(covariance))' / sqrt(weight);
  s.iq_gain = sqrt(covariance(2, 2) / covariance(1, 1));
  s.iq_phase_deg = asind(covariance(1, 2) / sqrt(covariance(1, 1) * covariance(2, 2)));
  % The image's size against the line's, |beta| / |alpha|, as the
  % receiver's model gives it from g and phi.
  z = s.iq_gain * exp(1i * s.iq_phase_deg * pi / 180);
  s.image_rejection_db = 20 * log10(abs(1 + z) / abs(1 - z));
  s.covariance = covariance;
  s.samples = degrees + numel(runs);
end
