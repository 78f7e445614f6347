function [span_s, found] = fid_span_s(fid, t, noise_rms, offset_hz)
%FID_SPAN_S How much of a FID to show: its decay, with a few turns of its line.
%   [span_s, found] = velkora.draw.fid_span_s(fid, t, noise_rms, offset_hz)
%
%   fid        the FID (complex column), counts
%   t          its sample times, s
%   noise_rms  the rms noise of its spectrum, counts (the noise_rms of
%              velkora.spectrum.strongest_line, from the model of the FID); NaN when unknown
%   offset_hz  the strongest line's offset from SF, Hz
%
%   The FID's noise per channel is noise_rms/sqrt(numel(fid)). A DC offset
%   (the mean of the last quarter) is taken away first: it would last the
%   whole window though no signal does. The signal
%   lasts until its envelope, taken as the rms over blocks of 16 points
%   less the noise's share, falls below twice that noise for the last time.
%   A line that turns at least once in that time is shown for 3 turns,
%   which may go on past the decay; one that turns less (on resonance, or
%   decaying fast) is shown for its decay alone. Noise alone, or noise that
%   cannot be told, is shown over the whole window; found is true when a
%   signal stood above the noise. The span is at least one sample interval
%   and at most the window.

  n = numel(fid);
  window_s = t(end);
  sample_s = 0;
  if n > 1
    sample_s = t(2) - t(1);
  end
  % Rounding to whole counts leaves a noise of about 0.3 counts at least.
  channel_noise = max(noise_rms / sqrt(n), 0.3);
  tail = floor(0.75 * n) + 1:n;
  fid = fid - sum(fid(tail)) / numel(tail);
  decay_s = window_s;
  found = false;
  if isfinite(channel_noise)
    block = min(16, n);
    blocks = floor(n / block);
    power = mean(reshape(abs(fid(1:blocks * block)) .^ 2, block, blocks), 1);
    % A complex noise of channel_noise per channel adds 2*channel_noise^2.
    lasting = find(power - 2 * channel_noise ^ 2 >= (2 * channel_noise) ^ 2, 1, 'last');
    found = ~isempty(lasting);
    if found
      decay_s = t(lasting * block);
    end
  end
  span_s = decay_s;
  turns = abs(offset_hz) * decay_s;
  if turns >= 1 && turns < 3
    span_s = 3 / abs(offset_hz);
  end
  span_s = max(min(span_s, window_s), sample_s);
end
