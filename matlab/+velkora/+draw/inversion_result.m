function inversion_result(figure_handle, r)
%INVERSION_RESULT Draw an inversion recovery of velkora_inversion_recovery: z against tau, its fit, T1.
%   velkora.draw.inversion_result(figure_handle, r)
%
%   r is checked by the caller. One panel, tagged 'inversion_recovery':
%   the magnetisation z at the read pulse against the recovery time tau,
%   each point with +-1 standard error, the fitted 1 - (1 - z0)*exp(-tau/T1)
%   from z0 just after the inversion, the null line, and T1 and the
%   inversion's efficiency with their standard errors in the title.

  ax = velkora.draw.panel(figure_handle, [0.09 0.10 0.86 0.80], 'inversion_recovery');
  tau_ms = 1000 * r.tau_s(:);
  longest_ms = 1.02 * max([tau_ms; eps]);
  plot(ax, [0 longest_ms], [0 0], 'k:');
  errorbar(ax, tau_ms, r.magnetisation(:), r.magnetisation_sd(:), 'o');
  shown = [r.magnetisation(:) + r.magnetisation_sd(:); r.magnetisation(:) - r.magnetisation_sd(:)];
  if isfinite(r.T1_s) && isfinite(r.z0)
    fine_s = linspace(0, longest_ms / 1000, 600)';
    fitted = 1 - (1 - r.z0) * exp(-fine_s / r.T1_s);
    plot(ax, 1000 * fine_s, fitted, '-');
    shown = [shown; fitted];
    heading = sprintf('T1 %s, inversion efficiency %s', ...
                      velkora.draw.value_with_error(1000 * r.T1_s, 1000 * r.T1_sd_s, 'ms'), ...
                      velkora.draw.value_with_error(r.efficiency, r.efficiency_sd, ''));
  else
    heading = 'no recovery to fit: no T1';
  end
  shown = shown(isfinite(shown));
  limits = velkora.draw.padded_limits(shown, [-1 1]);
  set(ax, 'XLim', [0 longest_ms], 'YLim', limits);
  xlabel(ax, 'recovery time tau, end of the inversion to the read pulse (ms)');
  ylabel(ax, 'magnetisation z at the read pulse (1 at equilibrium)');
  title(ax, sprintf('inversion recovery: %s (fit, +-1 sd); points +-1 sd', strtrim(heading)));
end
