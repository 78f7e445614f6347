function shows = shows_change(fit, values, values_sd, times)
%SHOWS_CHANGE Whether a series' values tell its time constant: a change beyond the noise, fitted inside the search.
%   shows = velkora.series.shows_change(fit, values, values_sd, times)
%
%   fit        velkora.series.fit_scaled_curve's result, searched within
%              [min(times)/100, max(times)*100]
%   values     the readings along the fit's phase, a column; values_sd
%              their standard errors
%   times      the series' times (recovery or echo times)
%
%   The reading at the longest time must differ from the one at the
%   shortest by more than 4 standard deviations of their difference, and
%   the fitted constant must lie inside the search, clear of its ends (a
%   constant at an end says only that it is far shorter or far longer
%   than the times). Otherwise the caller reports no constant (NaN).

  [~, shortest] = min(times);
  [~, longest] = max(times);
  changes = abs(values(longest) - values(shortest)) > ...
            4 * hypot(values_sd(longest), values_sd(shortest));
  inside = fit.x > 1.05 * min(times) / 100 && fit.x < max(times) * 100 / 1.05;
  shows = changes && inside && isfinite(fit.x_sd);
end
