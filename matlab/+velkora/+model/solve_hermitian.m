function [x, inverse] = solve_hermitian(A, b)
%SOLVE_HERMITIAN A Hermitian positive (semi)definite system solved without warnings.
%   x = velkora.model.solve_hermitian(A, b)
%   [x, inverse] = velkora.model.solve_hermitian(A, b)
%
%   A is scaled to a unit diagonal and factored by Cholesky; when that
%   fails (A singular or nearly, e.g. two poles that merged) a ridge of
%   1e-12, then 100 times more until it succeeds, is added to the scaled
%   diagonal. inverse is inv(A) (from the same factor), for covariances.
%   Neither MATLAB's nor Octave's singular-matrix warning is ever raised.

  m = size(A, 1);
  if m == 0
    x = zeros(0, size(b, 2));
    inverse = zeros(0, 0);
    return;
  end
  d = real(diag(A));
  d(~(d > 0)) = 1;
  d = 1 ./ sqrt(d);
  scaled = (d .* A) .* d.';
  scaled = (scaled + scaled') / 2;
  [R, failed] = chol(scaled);
  ridge = 1e-12;
  while failed && ridge < 1e4
    [R, failed] = chol(scaled + ridge * eye(m));
    ridge = ridge * 100;
  end
  if failed
    % Not a number in A: nothing to solve.
    x = nan(m, size(b, 2));
    inverse = nan(m);
    return;
  end
  x = d .* (R \ (R' \ (d .* b)));
  if nargout > 1
    Rinv = R \ eye(m);
    inverse = (d .* (Rinv * Rinv')) .* d.';
  end
end
