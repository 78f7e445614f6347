function echo_result(figure_handle, r)
%ECHO_RESULT Draw Hahn echoes of velkora_echo: the tops against the echo time, their fit, T2, and the echoes.
%   velkora.draw.echo_result(figure_handle, r)
%
%   r is checked by the caller. Top, tagged 'echo': each echo's top
%   against the echo time TE, with +-1 standard error, the fitted
%   A*exp(-TE/T2), and T2 with its standard error in the title. Below,
%   tagged 'echoes' (when r holds its measurements): the magnitude of
%   every run's window against the time from the echo's top, one curve
%   per TE, so that the refocused echo and its decay show.

  top_panel = [0.09 0.45 0.86 0.47];
  if ~has_windows(r)
    top_panel = [0.09 0.10 0.86 0.80];
  end
  ax = velkora.draw.panel(figure_handle, top_panel, 'echo');
  te_ms = 1000 * r.te_s(:);
  longest_ms = 1.02 * max([te_ms; eps]);
  errorbar(ax, te_ms, r.top(:) / 1e3, r.top_sd(:) / 1e3, 'o');
  shown = [r.top(:) + r.top_sd(:); r.top(:) - r.top_sd(:)] / 1e3;
  if isfinite(r.T2_s) && isfinite(r.fit_amplitude)
    fine_s = linspace(0, longest_ms / 1000, 600)';
    fitted = r.fit_amplitude * exp(-fine_s / r.T2_s) / 1e3;
    plot(ax, 1000 * fine_s, fitted, '-');
    shown = [shown; fitted];
    heading = ['T2 ' velkora.draw.value_with_error(1000 * r.T2_s, 1000 * r.T2_sd_s, 'ms')];
  else
    heading = 'no decay to fit: no T2';
  end
  shown = shown(isfinite(shown));
  set(ax, 'XLim', [0 longest_ms], 'YLim', velkora.draw.padded_limits(shown, [0 0]));
  xlabel(ax, 'echo time TE, centre of the 90 degree pulse to the top (ms)');
  ylabel(ax, 'echo top (10^3 counts)');
  title(ax, sprintf('Hahn echoes: %s (fit, +-1 sd); points +-1 sd', heading));
  if ~has_windows(r)
    return;
  end
  below = velkora.draw.panel(figure_handle, [0.09 0.07 0.86 0.28], 'echoes');
  runs = r.measurements(:);
  % The samples the echoes were measured on: the 180 degree pulse's
  % ring-down, left out there, would set the scale.
  used = true(size(runs(1).t(:)));
  if isfield(r, 'shape') && numel(r.shape) == numel(used)
    used = r.shape(:) ~= 0;
  end
  colours = jet(max(numel(runs), 2)) * 0.85;
  shown = [];
  for k = 1:numel(runs)
    t_ms = 1000 * (runs(k).t(used) - r.top_time_s);
    magnitude = abs(double(runs(k).fid(used))) / 1e3;
    plot(below, t_ms, magnitude, '-', 'Color', colours(k, :));
    shown = [shown; magnitude(isfinite(magnitude))]; %#ok<AGROW>
  end
  t_ms = 1000 * (runs(1).t(used) - r.top_time_s);
  set(below, 'XLim', [t_ms(1) t_ms(end)], 'YLim', velkora.draw.padded_limits(shown, [0 0]));
  xlabel(below, 'time from the echo''s top (ms)');
  ylabel(below, '|window| (10^3 counts)');
  title(below, sprintf(['the windows of the %d echo times, shortest to longest (blue to ' ...
                        'red): each echo refocused at its top'], numel(runs)));
end

function windows = has_windows(r)
  % Windows to draw: the measurements of velkora_echo, as it returns them.
  windows = isfield(r, 'measurements') && isstruct(r.measurements) && ...
            ~isempty(r.measurements) && all(isfield(r.measurements, {'t', 'fid'})) && ...
            isfield(r, 'top_time_s') && isnumeric(r.top_time_s) && isscalar(r.top_time_s) && ...
            isfinite(r.top_time_s);
end
