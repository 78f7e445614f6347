function peak = line_above_noise(u, noise_rms, sw_hz)
%LINE_ABOVE_NOISE The strongest spectral line of a FID that noise alone would not give.
%   line = velkora.health.line_above_noise(u, noise_rms, sw_hz)
%
%   u          column: a FID in the ideal receiver's frame (circular noise
%              of noise_rms in each part, no DC offset), with nothing in it
%              that lasts but what a sample gives
%   noise_rms  the noise of each part of u, counts
%   sw_hz      its spectral width
%
%   Every bin of the spectrum of M points of such noise has a power that
%   is exponentially distributed about its mean 2 M noise_rms^2: the
%   power over that mean exceeds x with the probability exp(-x). At the
%   threshold of 25, the 16384 bins of one run give a false line once in
%   4 million runs (16384 exp(-25)), while a line of T2 20 ms at 50 kHz
%   stands out from about 0.6 noise rms per scan.
%
%   Fields of peak:
%     found         true when the strongest bin passes the threshold
%     offset_hz     that bin's offset from SF
%     power_ratio   its power over the noise's mean

  % The board rounds every sample to a whole count, so even a receiver
  % without noise has that of the rounding, 1/sqrt(12) counts: without
  % this floor a noiseless board would find a line in any rounding left.
  noise_rms = max(noise_rms, sqrt(1 / 12));
  points = numel(u);
  power = abs(fftshift(fft(u))) .^ 2 / (2 * points * noise_rms ^ 2);
  [highest, bin] = max(power);
  offsets = velkora.spectrum.offsets_and_times(points, sw_hz);
  peak = struct('found', highest > 25, 'offset_hz', offsets(bin), 'power_ratio', highest);
end
