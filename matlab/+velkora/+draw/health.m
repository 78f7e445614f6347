function health(h, d, file)
%HEALTH The picture of velkora_health, written to a PNG in silence, whole or not at all.
%   velkora.draw.health(h, d, file)
%
%   h     velkora_health's result
%   d     what it measured: noise_runs (the runs at amplitude 0), noise
%         (velkora.health.receiver_noise), ring (velkora.health.probe_ringdown), noise_rms, trans_time_us
%         (the user's), sw_khz
%   Panels, found by tag:
%     'noise_spectrum'  each channel's noise per bin, one scan, against
%                       frequency (a real channel's is even: 0 to SW/2);
%                       a DC offset is the point at 0 Hz, an imbalance the
%                       second channel's level against the first's
%     'quadrature'      the first channel against the second, one scan's
%                       values, with the 2-sigma ellipse of their
%                       covariance about the DC offset and the circle of
%                       an ideal receiver about 0
%     'ringdown'        |u| after the pulse, the fit, the noise rms, the
%                       transient time found and the one used
%     'findings'        the figures and the findings

  figure_handle = velkora.draw.invisible_figure();
  closer = onCleanup(@() close(figure_handle));
  draw_noise_spectrum(velkora.draw.panel(figure_handle, [0.06 0.57 0.40 0.37], 'noise_spectrum'), h, d);
  draw_quadrature(velkora.draw.panel(figure_handle, [0.55 0.57 0.40 0.37], 'quadrature'), h, d);
  draw_ringdown(velkora.draw.panel(figure_handle, [0.06 0.07 0.40 0.40], 'ringdown'), h, d);
  velkora.draw.text_rows(figure_handle, [0.53 0.04 0.45 0.44], summary_rows(h));
  set(findobj(figure_handle, 'Type', 'axes', 'Visible', 'off'), 'Tag', 'findings');
  velkora.file.write_whole_file(file, velkora.draw.picture_bytes(figure_handle, 'png', ...
                                                                 'velkora_health'), 'velkora_health');
end

function draw_noise_spectrum(ax, h, d)
  single_runs = find(cellfun(@(m) m.params.num_scans, d.noise_runs) == 1);
  points = numel(d.noise_runs{1}.fid);
  power = zeros(points, 2);
  for k = single_runs
    fid = d.noise_runs{k}.fid;
    power = power + abs(fft([real(fid), imag(fid)])) .^ 2 / points;
  end
  power = power / numel(single_runs);
  % Bins 1 to N/2 averaged in 128 groups: white noise draws two flat lines.
  half = floor(points / 2);
  groups = 128;
  per_group = floor(half / groups);
  used = power(2:1 + groups * per_group, :);
  grouped = squeeze(mean(reshape(used, per_group, groups, 2), 1));
  f_khz = ((0:groups - 1)' + 0.5) * per_group * d.sw_khz / points + d.sw_khz / points;
  colours = [0 0.45 0.74; 0.85 0.33 0.10];
  for c = 1:2
    plot(ax, f_khz, sqrt(grouped(:, c)), '-', 'Color', colours(c, :), 'LineWidth', 1.5);
  end
  for c = 1:2
    plot(ax, 0, sqrt(power(1, c)), 'o', 'Color', colours(c, :), 'MarkerFaceColor', colours(c, :));
  end
  set(ax, 'YScale', 'log', 'XLim', [-0.02 0.5] * d.sw_khz);
  top = max(sqrt([power(1, :), grouped(:)']));
  bottom = min(sqrt(grouped(:)));
  limits = [bottom / 2, top * 2];
  % Ticks at 1, 2 and 5 of each decade: a span of a decade or two would
  % otherwise show one number.
  decades = floor(log10(limits(1))):ceil(log10(limits(2)));
  ticks = reshape([1; 2; 5] * 10 .^ decades, 1, []);
  set(ax, 'YLim', limits, 'YTick', ticks(ticks >= limits(1) & ticks <= limits(2)));
  legend(ax, {sprintf('first channel: %.4g counts rms', h.noise_counts(1)), ...
              sprintf('second channel: %.4g counts rms', h.noise_counts(2))}, 'Location', 'north');
  xlabel(ax, 'frequency (kHz); the point at 0 is the DC bin');
  ylabel(ax, 'noise per bin, one scan (counts rms)');
  title(ax, sprintf('noise spectrum of each channel: growth %.3f, %.3f, %.3f for 1, 4, 16 scans', ...
                    h.noise_growth));
end

function draw_quadrature(ax, h, d)
  fid = d.noise_runs{1}.fid;
  shown = fid(1:min(numel(fid), 3000));
  plot(ax, real(shown), imag(shown), '.', 'Color', [0.6 0.6 0.6], 'MarkerSize', 3);
  turn = linspace(0, 2 * pi, 200);
  unit = [cos(turn); sin(turn)];
  ellipse = 2 * chol(d.noise.covariance)' * unit;
  orange = [0.85 0.33 0.10];
  plot(ax, h.dc_counts(1) + ellipse(1, :), h.dc_counts(2) + ellipse(2, :), '-', 'Color', orange, ...
       'LineWidth', 2);
  circle = 2 * h.noise_counts(1) * unit;
  plot(ax, circle(1, :), circle(2, :), 'k--', 'LineWidth', 1);
  % The ellipse's long axis: a gain off 1 leans it towards one channel, a
  % phase off quadrature towards a diagonal.
  [vectors, values] = eig(d.noise.covariance);
  [longest, which] = max(diag(values));
  axis_end = 2 * sqrt(longest) * vectors(:, which);
  elongation = sqrt(longest / min(diag(values)));
  plot(ax, h.dc_counts(1) + [-1 1] * axis_end(1), h.dc_counts(2) + [-1 1] * axis_end(2), '-', ...
       'Color', orange, 'LineWidth', 1);
  plot(ax, h.dc_counts(1), h.dc_counts(2), '+', 'Color', orange, 'MarkerSize', 12, 'LineWidth', 2);
  plot(ax, 0, 0, 'k+', 'MarkerSize', 12);
  % Equal scales, and room above the cloud for the legend.
  reach = 3.2 * max(h.noise_counts) + max(abs(h.dc_counts));
  set(ax, 'XLim', [-1.4 1.4] * reach, 'YLim', [-1 2.1] * reach, 'DataAspectRatio', [1 1 1]);
  legend(ax, {'one scan', 'its 2 sigma ellipse, centre +', 'ideal: circle at 0', ...
              sprintf('long axis %.1f deg, %.3f x short', ...
                      mod(atan2(axis_end(2), axis_end(1)) * 180 / pi, 180), elongation)}, ...
         'Location', 'north');
  xlabel(ax, 'first channel (counts)');
  ylabel(ax, 'second channel (counts)');
  title(ax, sprintf('gain %.4f, phase %.2f deg, image rejection %.1f dB; DC (%.1f, %.1f)', ...
                    h.iq_gain, h.iq_phase_deg, h.image_rejection_db, h.dc_counts));
end

function draw_ringdown(ax, h, d)
  ring = d.ring;
  noise_rms = d.noise_rms;
  % The points until the ring-down has been in the noise for as long again.
  end_us = max([3 * d.trans_time_us, 2 * h.trans_time_us, ring.time_us(min(end, 64))]);
  if ~isfinite(end_us)
    end_us = ring.time_us(min(end, 64));
  end
  shown = ring.time_us <= end_us;
  magnitude = max(ring.magnitude(shown), noise_rms / 100);
  plot(ax, ring.time_us(shown), magnitude, '.', 'Color', [0 0.45 0.74], 'MarkerSize', 10);
  entries = {'|u| after the pulse, one scan'};
  if isfinite(h.ringdown_tau_us) && h.ringdown_counts > 0
    t = linspace(0, end_us, 200);
    plot(ax, t, h.ringdown_counts * exp(-t / h.ringdown_tau_us), '-', 'Color', [0.85 0.33 0.10], ...
         'LineWidth', 1.5);
    entries{end + 1} = sprintf('fit: %.3g exp(-t / %.3g us)', h.ringdown_counts, h.ringdown_tau_us);
  end
  plot(ax, [0 end_us], [1 1] * noise_rms, 'k-', 'LineWidth', 1);
  entries{end + 1} = sprintf('noise rms of one scan, %.4g', noise_rms);
  top = max([magnitude; h.ringdown_counts; noise_rms * 10]);
  limits = [noise_rms / 20, top * 2];
  if isfinite(h.trans_time_us)
    plot(ax, [1 1] * h.trans_time_us, limits, 'k:', 'LineWidth', 1.5);
    entries{end + 1} = sprintf('in the noise from %.4g us', h.trans_time_us);
  end
  plot(ax, [1 1] * d.trans_time_us, limits, '--', 'Color', [0.47 0.67 0.19], 'LineWidth', 1.5);
  entries{end + 1} = sprintf('trans_time used, %g us', d.trans_time_us);
  set(ax, 'YScale', 'log', 'XLim', [0 end_us], 'YLim', limits);
  legend(ax, entries, 'Location', 'northeast', 'Interpreter', 'none');
  xlabel(ax, 'time from the end of the pulse (us)');
  ylabel(ax, '|u| (counts)');
  title(ax, 'the probe''s ring-down after a pulse at amplitude 1');
end

function texts = summary_rows(h)
  texts = {'velkora_health', ...
          sprintf('noise %.4g and %.4g counts per scan', h.noise_counts), ...
          sprintf('DC offset (%.1f, %.1f) +- %.2g counts per scan', h.dc_counts, max(h.dc_sd_counts)), ...
          sprintf('gain %.4f, phase %.2f deg, image rejection %.1f dB', h.iq_gain, h.iq_phase_deg, ...
                  h.image_rejection_db), ...
          ringdown_row(h), ...
          scan_period_row(h), ''};
  for k = 1:numel(h.notes)
    texts = [texts, wrapped(['note: ' h.notes{k}])]; %#ok<AGROW>
  end
  if isempty(h.findings)
    texts{end + 1} = no_findings_text(h);
  else
    texts{end + 1} = 'findings:';
  end
  for k = 1:numel(h.findings)
    texts = [texts, wrapped(['- ' h.findings{k}])]; %#ok<AGROW>
  end
end

function text = no_findings_text(h)
  if isnan(h.sample_line_hz)
    text = 'no findings: a healthy receiver';
  else
    text = 'no findings in what could be measured with a sample in the probe';
  end
end

function row = ringdown_row(h)
  if isnan(h.ringdown_counts) && ~isnan(h.sample_line_hz)
    row = 'ring-down not measured: a sample is in the probe';
  elseif h.ringdown_counts == 0
    row = sprintf('ring-down: none above the noise %.4g us after the pulse', h.trans_time_us);
  else
    row = sprintf('ring-down %.4g counts, tau %.3g us, in the noise after %.4g us', ...
                  h.ringdown_counts, h.ringdown_tau_us, h.trans_time_us);
  end
end

function row = scan_period_row(h)
  if isnan(h.scan_period_ratio)
    row = 'scan period not timed (see the note)';
  else
    row = sprintf('scan period %.5f of the programmed (%.5f to %.5f)', h.scan_period_ratio, ...
                  h.scan_period_bound);
  end
end

function texts = wrapped(text)
  % Rows of at most 90 characters, broken at blanks.
  texts = {};
  while numel(text) > 90
    cut = find(text(1:90) == ' ', 1, 'last');
    if isempty(cut)
      cut = 90;
    end
    texts{end + 1} = text(1:cut); %#ok<AGROW>
    text = ['  ' strtrim(text(cut + 1:end))];
  end
  texts{end + 1} = text;
end
