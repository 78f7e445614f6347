function view = measurement_view(m)
%MEASUREMENT_VIEW What a drawing of a measurement shows, in the drawing's units.
%   view = velkora.draw.measurement_view(m)
%
%   m is a measurement of velkora_measure, checked by the caller. Signals
%   are in thousands of counts, the spectrum divided by num_points (a
%   steady signal of amplitude A peaks at A). Fields:
%     time_ms, fid        the FID against time
%     offset_khz          the offsets from SF of the spectrum's points
%     magnitude           the magnitude spectrum
%     real_part           the absorption spectrum (velkora_process with
%                         its automatic phases and back prediction), so
%                         that no line's dispersion tilts the baseline;
%                         for a measurement velkora_process refuses, the
%                         real part turned by the strongest line's phase
%     line                the strongest line (velkora.spectrum.strongest_line), in counts
%     noise               the spectrum's rms noise (NaN when unknown)
%     channel_noise       the FID's rms noise per channel
%     span_ms, found      how much of the FID to show (fid_span_s)
%     window_ms           [0 end of the window]
%     whole_khz           the whole spectral width, [low high]
%     zoom_khz            around every line of SNR 10 or more
%     top, peak           the FID's largest magnitude but for a few points
%                         that stand out alone, as a ringing probe's first
%                         points do (the largest median of 9 points in a
%                         row), at least 4 rms of its noise; the spectrum's
%                         highest point inside the zoom (at least 1e-3)

  n = numel(m.fid);
  view.time_ms = 1000 * m.t;
  view.fid = double(m.fid) / 1e3;
  view.offset_khz = m.f_hz / 1000;
  view.magnitude = abs(double(m.spectrum)) / n / 1e3;
  view.line = velkora.spectrum.strongest_line(m);
  view.real_part = velkora.draw.baseline_real_part(m, view.line) / n / 1e3;
  view.noise = view.line.noise_rms / n / 1e3;
  view.channel_noise = view.line.noise_rms / sqrt(n) / 1e3;
  [span_s, view.found] = fid_span_s(double(m.fid), m.t, view.line.noise_rms, ...
                                    view.line.offset_hz);
  view.span_ms = 1000 * span_s;
  view.window_ms = [0 max(view.time_ms(end), view.span_ms)];
  view.whole_khz = m.sw_khz * [-0.5 0.5];
  % A line of SNR 10 stands 20 rms high.
  view.zoom_khz = velkora.draw.zoom_limits(view.offset_khz, view.magnitude >= 20 * view.noise & ...
                              view.magnitude > 0, view.whole_khz);
  view.top = max([steady_top(abs(view.fid)); 4 * view.channel_noise; 1e-3]);
  in_zoom = view.offset_khz >= view.zoom_khz(1) & view.offset_khz <= view.zoom_khz(2);
  view.peak = max([view.magnitude(in_zoom); 1e-3]);
end

function top = steady_top(magnitude)
  % The largest median of 9 points in a row: up to 4 points that stand out
  % alone do not count, a decay over many points does.
  n = numel(magnitude);
  width = min(9, n);
  windows = bsxfun(@plus, (0:width - 1)', 1:n - width + 1);
  top = max(median(magnitude(windows), 1));
end

function [span_s, found] = fid_span_s(fid, t, noise_rms, offset_hz)
  % How much of a FID to show: its decay, with a few turns of its line.
  % fid        the FID (complex column), counts
  % t          its sample times, s
  % noise_rms  the rms noise of its spectrum, counts (the noise_rms of
  %            velkora.spectrum.strongest_line, from the model of the FID); NaN when unknown
  % offset_hz  the strongest line's offset from SF, Hz
  %
  % The FID's noise per channel is noise_rms/sqrt(numel(fid)). A DC offset
  % (the mean of the last quarter) is taken away first: it would last the
  % whole window though no signal does. The signal
  % lasts until its envelope, taken as the rms over blocks of 16 points
  % less the noise's share, falls below twice that noise for the last time.
  % A line that turns at least once in that time is shown for 3 turns,
  % which may go on past the decay; one that turns less (on resonance, or
  % decaying fast) is shown for its decay alone. Noise alone, or noise that
  % cannot be told, is shown over the whole window; found is true when a
  % signal stood above the noise. The span is at least one sample interval
  % and at most the window.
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
