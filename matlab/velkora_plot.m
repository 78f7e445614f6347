function velkora_plot(m, file)
%VELKORA_PLOT Draw a measurement: the FID's first milliseconds and the spectrum around its lines.
%   velkora_plot(m)
%   velkora_plot(m, file)
%
%   m is a measurement of velkora_measure. Two rows, each a large zoomed
%   panel with the whole view small beside it:
%     top     the FID (sum of the scans) over its first milliseconds, about
%             20 turns of the strongest line: both channels and their
%             magnitude; beside it the magnitude over the whole window
%     bottom  the spectrum's magnitude (divided by num_points, so that a
%             steady signal of amplitude A peaks at A) around its lines,
%             a few hundred Hz beyond the outer ones; beside it the whole
%             spectral width
%   Signals are in thousands of counts.
%
%   velkora_plot(m) draws into the current figure, replacing what it held.
%   velkora_plot(m, file) draws into a figure of its own, not shown, writes
%   it to file as a PNG of 1300 by 900 pixels and closes it.
%
%   Example:
%     m = velkora_measure();
%     velkora_plot(m)
%     velkora_plot(m, 'measurement.png')
%
%   See also velkora_measure.

  if ~(isstruct(m) && isscalar(m) && all(isfield(m, {'t', 'fid', 'f_hz', 'spectrum', 'sw_khz'})))
    error('velkora:badParameter', 'velkora_plot draws a measurement of velkora_measure');
  end
  if nargin > 1
    if ~(ischar(file) && ~isempty(file))
      error('velkora:badParameter', 'the file must be a name, such as ''measurement.png''');
    end
    figure_handle = figure('Visible', 'off');
    closer = onCleanup(@() close(figure_handle));
  else
    figure_handle = gcf;
    clf(figure_handle);
  end
  draw(figure_handle, m);
  if nargin > 1
    set(figure_handle, 'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
    print(figure_handle, '-dpng', '-r100', file);
  end
end

function draw(figure_handle, m)
  n = numel(m.fid);
  time_ms = 1000 * m.t;
  offset_khz = m.f_hz / 1000;
  spectrum = abs(m.spectrum) / n;
  [peak, at] = max(spectrum);

  % About 20 turns of the strongest line, in whole milliseconds.
  zoom_ms = min(time_ms(end), max(1, round(20 / max(abs(offset_khz(at)), 0.01))));
  zoom_khz = offset_khz([1 end])';
  if peak > 0
    % The lines: every point well above the noise and above a tenth of the
    % highest peak (a magnitude line falls to a tenth ten half-widths out).
    on_lines = find(spectrum >= max(peak / 10, 10 * median(spectrum)));
    margin_khz = 0.3;
    zoom_khz = [max(offset_khz(on_lines(1)) - margin_khz, offset_khz(1)), ...
                min(offset_khz(on_lines(end)) + margin_khz, offset_khz(end))];
  end
  if zoom_khz(2) <= zoom_khz(1)
    zoom_khz = zoom_khz(1) + [-0.5 0.5];
  end
  signal = m.fid / 1e3;
  spectrum_k = spectrum / 1e3;

  large = [0.12 0.55];
  small = [0.78 0.19];
  upper = 0.6;
  lower = 0.1;
  height = 0.32;
  axes('Parent', figure_handle, 'Position', [large(1) upper large(2) height]);
  drawn = plot(time_ms, real(signal), time_ms, imag(signal), time_ms, abs(signal), 'k');
  % Headroom above the signal for a key in the lines' colours.
  top = max([abs(signal); 1e-3]);
  axis([0 zoom_ms -1.1 * top 1.5 * top]);
  key = {'real (first channel)', 'imaginary (second)', 'magnitude'};
  key_at = [0.02 0.39 0.77];
  for k = 1:3
    text(key_at(k) * zoom_ms, 1.3 * top, key{k}, 'Color', get(drawn(k), 'Color'));
  end
  xlabel('time (ms)');
  ylabel('signal (10^3 counts)');
  title(sprintf('FID: sum of %d scans, first %g ms', m.scans, zoom_ms));
  axes('Parent', figure_handle, 'Position', [small(1) upper small(2) height]);
  plot(time_ms, abs(signal), 'k');
  xlim([0 max(time_ms(end), eps)]);
  set(gca, 'XTick', few_ticks([0 time_ms(end)]));
  xlabel('time (ms)');
  title('whole window');

  axes('Parent', figure_handle, 'Position', [large(1) lower large(2) height]);
  plot(offset_khz, spectrum_k);
  xlim(zoom_khz);
  xlabel('frequency offset from SF (kHz)');
  ylabel('magnitude (10^3 counts)');
  title(sprintf('spectrum around the lines, %.6g kHz spectral width', m.sw_khz));
  axes('Parent', figure_handle, 'Position', [small(1) lower small(2) height]);
  plot(offset_khz, spectrum_k);
  xlim(offset_khz([1 end])');
  set(gca, 'XTick', few_ticks(offset_khz([1 end])'));
  xlabel('offset (kHz)');
  title('whole spectrum');
end

function ticks = few_ticks(limits)
  % At most five round values for the small panels.
  step = 10 ^ floor(log10(max(max(abs(limits)), eps)));
  if diff(limits) / step > 4
    step = 2 * step;
  end
  ticks = step * (ceil(limits(1) / step):floor(limits(2) / step));
end
