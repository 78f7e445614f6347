function overlay(figure_handle, items, per_scan)
%OVERLAY Overlay the spectra of several measurements, or processed spectra, on one absolute axis.
%   velkora.draw.overlay(figure_handle, items)
%   velkora.draw.overlay(figure_handle, items, per_scan)
%
%   per_scan true says that the caller divided each one by its scans
%   (default false): the labels say per scan.
%
%   items is a cell array, checked by the caller: measurements of
%   velkora_measure alone (their magnitude spectra, divided by num_points,
%   against the absolute frequency SF + offset, MHz) or processed spectra
%   alone (the absorption spectra against ppm, decreasing to the right).
%   A line measured at two SF falls on one place. Panels, found by tag:
%     'spectrum'        around every line of SNR 10 or more in any of them,
%                       a legend with each SF, number of scans and start;
%                       grey: the noisiest one's noise band
%     'spectrum_whole'  everything, the zoom marked
%     'baseline'        everything again, the real parts within +-6 rms:
%                       each one's noise, on both sides of zero
%   and, below the whole view, each one's noise and highest point.

  count = numel(items);
  processed = isfield(items{1}, 'ppm');
  x = cell(count, 1);
  y = cell(count, 1);
  real_part = cell(count, 1);
  labels = cell(count, 1);
  noise = zeros(count, 1);
  if nargin < 3
    per_scan = false;
  end
  scale = '';
  if per_scan
    scale = ' per scan';
  end
  units = ['(legend order; 10^3 counts' scale ' / num_points)'];
  unit = 'MHz';
  if processed
    units = ['(legend order' scale ')'];
    unit = 'ppm';
  end
  for k = 1:count
    item = items{k};
    if processed
      x{k} = item.ppm;
      y{k} = real(double(item.spectrum));
      real_part{k} = y{k};
      noise(k) = item.noise_rms;
    else
      n = numel(item.fid);
      x{k} = item.params.SF + item.f_hz / 1e6;
      y{k} = abs(double(item.spectrum)) / n / 1e3;
      % The noise from the model of the FID, whatever its lines; the
      % baseline absorptive.
      line = velkora.spectrum.strongest_line(item);
      real_part{k} = velkora.draw.baseline_real_part(item, line) / n / 1e3;
      noise(k) = line.noise_rms / n / 1e3;
    end
    labels{k} = velkora.draw.legend_entry(item);
  end
  all_x = vertcat(x{:});
  all_y = vertcat(y{:});
  outstanding = cellfun(@(values, rms) abs(values) >= 20 * rms & values ~= 0, y, ...
                        num2cell(noise), 'UniformOutput', false);
  whole = [min(all_x) max(all_x)];
  if whole(2) <= whole(1)
    whole = whole(1) + [-1 1] * max(1e-9, 1e-6 * abs(whole(1)));
  end
  zoom = velkora.draw.zoom_limits(all_x, vertcat(outstanding{:}), whole);
  worst = max([noise(isfinite(noise)); 0]);
  colours = lines(count);
  if processed
    axis_name = 'chemical shift (ppm)';
    direction = 'reverse';
    band = [-2 2] * worst;
  else
    axis_name = 'frequency (MHz)';
    direction = 'normal';
    band = [0 2] * worst;
  end

  ax = velkora.draw.panel(figure_handle, [0.07 0.30 0.62 0.62], 'spectrum');
  velkora.draw.noise_band(ax, zoom, band(1), band(2));
  drawn = zeros(count, 1);
  for k = 1:count
    drawn(k) = plot(ax, x{k}, y{k}, 'Color', colours(k, :));
  end
  in_zoom = all_x >= zoom(1) & all_x <= zoom(2);
  set(ax, 'XDir', direction, 'XLim', zoom, 'YLim', velkora.draw.padded_limits(all_y(in_zoom), band));
  legend(drawn, labels, 'Location', 'northeast', 'Interpreter', 'none');
  xlabel(ax, axis_name);
  if processed
    ylabel(ax, ['absorption (real part' scale ')']);
  else
    ylabel(ax, ['magnitude (10^3 counts' scale ')']);
  end
  title(ax, sprintf('%d spectra overlaid%s: every line of SNR 10 or more', count, scale));

  ax = velkora.draw.panel(figure_handle, [0.76 0.55 0.21 0.37], 'spectrum_whole');
  for k = 1:count
    plot(ax, x{k}, y{k}, 'Color', colours(k, :));
  end
  limits = velkora.draw.padded_limits(all_y, band);
  plot(ax, zoom([1 1 2 2]), limits([1 2 2 1]), 'k--');
  set(ax, 'XDir', direction, 'XLim', whole, 'YLim', limits);
  xlabel(ax, axis_name);
  title(ax, 'everything');

  % The real parts: their noise lies on both sides of zero, as the
  % magnitude's cannot; noise is the rms of the real part.
  ax = velkora.draw.panel(figure_handle, [0.07 0.06 0.62 0.15], 'baseline');
  velkora.draw.noise_band(ax, whole, -2 * worst, 2 * worst);
  for k = 1:count
    plot(ax, x{k}, real_part{k}, 'Color', colours(k, :));
  end
  set(ax, 'XDir', direction, 'XLim', whole);
  if worst > 0
    set(ax, 'YLim', [-6 6] * worst);
  end
  xlabel(ax, axis_name);
  title(ax, ['baseline over everything, real parts: each one''s noise; grey the noisiest ' ...
             'one''s +-2 rms']);

  texts = cell(2 * count + 1, 1);
  for k = 1:count
    [height, at] = max(abs(y{k}));
    texts{2 * k - 1} = sprintf('%d: noise rms %.3g', k, noise(k));
    texts{2 * k} = sprintf('    highest %.4g at %.6f %s, SNR %.4g', height, x{k}(at), ...
                          unit, height / (2 * noise(k)));
  end
  texts{end} = units;
  velkora.draw.text_rows(figure_handle, [0.76 0.06 0.21 0.37], texts);
end
