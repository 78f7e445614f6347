function holds = warn_unless_fit_holds(fit, caller, causes)
%WARN_UNLESS_FIT_HOLDS Say when a series' readings scatter about its fit beyond their noise.
%   holds = velkora.series.warn_unless_fit_holds(fit, caller, causes)
%
%   fit     a fit of velkora.series.fit_scaled_curve (chi2 and dof)
%   caller  the calling function's name, for the message
%   causes  what commonly breaks the caller's model, for the message
%
%   Under the model chi2/dof is 1 within sqrt(2/dof). When it exceeds
%   both 2 and 1 + 5*sqrt(2/dof), the readings differ from the model by
%   more than their noise: the warning velkora:poorFit says so (the
%   standard error is already widened by sqrt(chi2/dof)) and holds is
%   false.

  ratio = fit.chi2 / max(fit.dof, 1);
  holds = ~(ratio > max(2, 1 + 5 * sqrt(2 / max(fit.dof, 1))));
  if ~holds
    warning('velkora:poorFit', ['%s: the signals scatter about the fit %.3g times as far as ' ...
            'their noise allows: the model does not hold (%s); the standard error is widened ' ...
            'by %.3g'], caller, sqrt(ratio), causes, sqrt(ratio));
  end
end
