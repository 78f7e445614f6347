function array(figure_handle, a)
%ARRAY Draw an array of velkora_array into a cleared figure: stacked spectra and its line.
%   velkora.draw.array(figure_handle, a)
%
%   a is checked by the caller. Panels, found by tag:
%     'spectrum'   each run's magnitude spectrum (divided by num_points,
%                  10^3 counts), one above the other from the first run
%                  at the bottom, each at its own SF's offsets, labelled
%                  with its value, around every line of SNR 10 or more of
%                  any run
%     'amplitude'  the strongest line's amplitude against the value, with
%                  +-1 standard error
%     'offset'     its offset from SF against the value: over repeats
%                  ('run') a drifting field shows as a slope (a.t_s
%                  holds each run's start)

  runs = a.m;
  count = numel(runs);
  x = cell(count, 1);
  y = cell(count, 1);
  outstanding = cell(count, 1);
  for k = 1:count
    n = numel(runs(k).fid);
    x{k} = runs(k).f_hz / 1000;
    y{k} = abs(double(runs(k).spectrum)) / n / 1e3;
    % A line of SNR 10 stands 20 rms high.
    strongest = velkora.spectrum.strongest_line(runs(k));
    noise = strongest.noise_rms / n / 1e3;
    outstanding{k} = y{k} >= 20 * noise & y{k} > 0;
  end
  all_x = vertcat(x{:});
  whole = [min(all_x) max(all_x)];
  if whole(2) <= whole(1)
    whole = whole(1) + [-1 1];
  end
  zoom = velkora.draw.zoom_limits(all_x, vertcat(outstanding{:}), whole);
  tallest = 0;
  for k = 1:count
    in_zoom = x{k} >= zoom(1) & x{k} <= zoom(2);
    tallest = max([tallest; y{k}(in_zoom)]);
  end
  step = 1.1 * max(tallest, 1e-3);
  label = value_label(a.name);
  colours = lines(count);

  ax = velkora.draw.panel(figure_handle, [0.08 0.08 0.55 0.84], 'spectrum');
  for k = 1:count
    plot(ax, x{k}, y{k} + (k - 1) * step, 'Color', colours(k, :));
  end
  ticks = (0:count - 1) * step;
  shown = 1:max(1, ceil(count / 25)):count;
  set(ax, 'XLim', zoom, 'YLim', [-0.05 * step, count * step], 'YTick', ticks(shown), ...
      'YTickLabel', arrayfun(@(value) sprintf('%g', value), a.values(shown), ...
                             'UniformOutput', false));
  xlabel(ax, 'offset from SF (kHz)');
  ylabel(ax, [label ': each spectrum stands at its value'], 'Interpreter', 'none');
  title(ax, sprintf(['%d spectra arrayed over %s: magnitude (10^3 counts / num_points), ' ...
                     'the first at the bottom'], count, a.name), 'Interpreter', 'none');

  table = a.line;
  ax = velkora.draw.panel(figure_handle, [0.71 0.58 0.26 0.34], 'amplitude');
  amplitude = [table.amplitude]';
  errorbar(ax, a.values, amplitude / 1e3, amplitude_sd(table) / 1e3, 'o');
  set(ax, 'XLim', value_limits(a.values));
  xlabel(ax, label, 'Interpreter', 'none');
  ylabel(ax, 'amplitude (10^3 counts)');
  title(ax, 'the strongest line''s amplitude, +-1 sd');

  ax = velkora.draw.panel(figure_handle, [0.71 0.08 0.26 0.34], 'offset');
  errorbar(ax, a.values, [table.offset_hz]', [table.offset_sd_hz]', 'o');
  set(ax, 'XLim', value_limits(a.values));
  xlabel(ax, label, 'Interpreter', 'none');
  ylabel(ax, 'offset from SF (Hz)');
  title(ax, 'the strongest line''s offset, +-1 sd');
end

function sd = amplitude_sd(table)
  sd = NaN(numel(table), 1);
  if isfield(table, 'amplitude_sd')
    sd = [table.amplitude_sd]';
  end
end

function limits = value_limits(values)
  % The values with a margin of 5 % of their span (1 either side of one).
  low = min(values);
  high = max(values);
  margin = 0.05 * (high - low);
  if ~(margin > 0)
    margin = max(1, abs(low));
  end
  limits = [low - margin, high + margin];
end

function label = value_label(name)
  % The arrayed input's name with its unit, for an axis: 'pulse_time
  % (us)'; 'run' as it is.
  units = {'SF', 'MHz'; 'SW', 'kHz'; 'pulse_time', 'us'; 'trans_time', 'us'; ...
           'repetition_delay', 's'; 'tx_phase', 'degrees'; 'adc_freq', 'MHz'};
  label = name;
  at = find(strcmp(name, units(:, 1)), 1);
  if ~isempty(at)
    label = sprintf('%s (%s)', name, units{at, 2});
  end
end
