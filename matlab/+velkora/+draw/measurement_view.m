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
%     span_ms, found      how much of the FID to show (velkora.draw.fid_span_s)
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
  [span_s, view.found] = velkora.draw.fid_span_s(double(m.fid), m.t, view.line.noise_rms, ...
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

