function t1_result(figure_handle, r)
%T1_RESULT Draw a saturation-recovery series of velkora_t1: its fractions, its fit and T1.
%   velkora.draw.t1_result(figure_handle, r)
%
%   r is checked by the caller. One panel, tagged 'T1': the recovered
%   fraction against the recovery time (end of one pulse to the next),
%   each with +-1 standard error, the fitted 1 - exp(-t/T1), and T1 with
%   its standard error in the title.

  ax = velkora.draw.panel(figure_handle, [0.09 0.10 0.86 0.80], 'T1');
  t_ms = 1000 * r.recovery_time_s(:);
  errorbar(ax, t_ms, r.recovered(:), r.recovered_sd(:), 'o');
  if isfinite(r.T1_s)
    fine_s = linspace(0, max(r.recovery_time_s), 600)';
    plot(ax, 1000 * fine_s, 1 - exp(-fine_s / r.T1_s), '-');
    heading = ['T1 ' velkora.draw.value_with_error(1000 * r.T1_s, 1000 * r.T1_sd_s, 'ms')];
  else
    heading = 'no recovery to fit: no T1';
  end
  set(ax, 'XLim', [0 1.02 * max([t_ms; eps])], 'YLim', [min([0; r.recovered(:)]) - 0.05, ...
                                                        max([1; r.recovered(:)]) + 0.1]);
  xlabel(ax, 'recovery time, end of one pulse to the next (ms)');
  ylabel(ax, 'recovered fraction');
  title(ax, sprintf('saturation recovery: %s (fit, +-1 sd); points +-1 sd', heading));
end
