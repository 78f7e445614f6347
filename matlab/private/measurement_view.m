function view = measurement_view(m)
%MEASUREMENT_VIEW What a drawing of a measurement shows, in the drawing's units.
%   view = measurement_view(m)
%
%   m is a measurement of velkora_measure, checked by the caller. Signals
%   are in thousands of counts, the spectrum divided by num_points (a
%   steady signal of amplitude A peaks at A). Fields:
%     time_ms, fid        the FID against time
%     offset_khz          the offsets from SF of the spectrum's points
%     magnitude           the magnitude spectrum
%     line                the strongest line (strongest_line), in counts
%     noise               the spectrum's rms noise (NaN when unknown)
%     channel_noise       the FID's rms noise per channel
%     span_ms, found      how much of the FID to show (fid_span_s)
%     window_ms           [0 end of the window]
%     whole_khz           the whole spectral width, [low high]
%     zoom_khz            around every line of SNR 10 or more
%     top, peak           the FID's largest magnitude, the spectrum's
%                         highest point inside the zoom (at least 1e-3)

  n = numel(m.fid);
  view.time_ms = 1000 * m.t;
  view.fid = double(m.fid) / 1e3;
  view.offset_khz = m.f_hz / 1000;
  view.magnitude = abs(double(m.spectrum)) / n / 1e3;
  view.line = strongest_line(m);
  view.noise = view.line.noise_rms / n / 1e3;
  view.channel_noise = view.line.noise_rms / sqrt(n) / 1e3;
  [span_s, view.found] = fid_span_s(double(m.fid), m.t, view.line.noise_rms, ...
                                    view.line.offset_hz);
  view.span_ms = 1000 * span_s;
  view.window_ms = [0 max(view.time_ms(end), view.span_ms)];
  view.whole_khz = m.sw_khz * [-0.5 0.5];
  % A line of SNR 10 stands 20 rms high.
  view.zoom_khz = zoom_limits(view.offset_khz, view.magnitude >= 20 * view.noise & ...
                              view.magnitude > 0, view.whole_khz);
  view.top = max([abs(view.fid); 1e-3]);
  in_zoom = view.offset_khz >= view.zoom_khz(1) & view.offset_khz <= view.zoom_khz(2);
  view.peak = max([view.magnitude(in_zoom); 1e-3]);
end
