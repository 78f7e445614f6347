function nutation_result(figure_handle, r, fitted_signal)
%NUTATION_RESULT Draw a nutation series of velkora_nutation: its points, its fit and the 90 degree pulse.
%   velkora.draw.nutation_result(figure_handle, r, fitted_signal)
%
%   r is checked by the caller; fitted_signal(t_us) is the fitted curve,
%   the signed signal (counts) at the pulse times t_us (a column): the
%   series' model, velkora.series.nutation_signal, scaled by the fit.
%   One panel, tagged 'nutation': the line's
%   signed signal at the end of the pulse against the pulse time, each
%   point with +-1 standard error, the fitted curve (the pulse's rotation
%   off resonance included) with the 90 degree pulse marked, and the 90
%   degree pulse with its standard error in the title.

  ax = velkora.draw.panel(figure_handle, [0.09 0.10 0.86 0.80], 'nutation');
  errorbar(ax, r.pulse_time_us, r.signal / 1e3, r.signal_sd / 1e3, 'o');
  shown = [r.signal(:) + r.signal_sd(:); r.signal(:) - r.signal_sd(:)] / 1e3;
  if isfinite(r.pulse90_us) && isfinite(r.fit_amplitude)
    t_us = linspace(0, max(r.pulse_time_us), 600)';
    fitted = fitted_signal(t_us);
    plot(ax, t_us, fitted / 1e3, '-');
    shown = [shown; fitted / 1e3];
    plot(ax, r.pulse90_us * [1 1], [0 r.fit_amplitude / 1e3], 'k--');
    heading = ['90 degree pulse ' velkora.draw.value_with_error(r.pulse90_us, ...
                                                                 r.pulse90_sd_us, 'us')];
  else
    heading = 'no line above the noise: no 90 degree pulse fitted';
  end
  shown = shown(isfinite(shown));
  limits = velkora.draw.padded_limits(shown, [0 0]);
  % Room below as above: the curve swings both ways.
  limits(1) = limits(1) - 0.06 * diff(limits) * (limits(1) < 0);
  set(ax, 'XLim', [0 1.02 * max([r.pulse_time_us(:); eps])], 'YLim', limits);
  xlabel(ax, 'pulse time (us)');
  ylabel(ax, 'line signal at the end of the pulse (10^3 counts)');
  title(ax, sprintf('nutation: %s (fit, +-1 sd); points +-1 sd', heading));
end
