function [S0, S1, S2] = damped_sums(L, first, n)
%DAMPED_SUMS Sums of k^m*exp(L*k) over the samples first..n-1, m = 0, 1, 2, in closed form.
%   [S0, S1, S2] = velkora.model.damped_sums(L, first, n)
%
%   L      an array of complex exponents with real part 0 or less, e.g.
%          conj(s_i) + s_j for two poles s of velkora.model.damped_columns
%   first  the first sample k (0 or more), n the count of samples from 0
%
%   S0 = sum(exp(L*k)), S1 = sum(k.*exp(L*k)), S2 = sum(k.^2.*exp(L*k))
%   over k = first..n-1, elementwise, each of the size of L. They are the
%   inner products of the model's columns (the Gram matrix of the fit) at
%   the cost of a few operations per entry instead of one per sample.
%   Where |L|*(n - first) is below 1 the closed forms lose digits and a
%   Taylor series in L over power sums of k is used instead; elsewhere
%   the closed forms of the geometric series and its two derivatives in
%   L, with expm1 for 1 - exp(.), hold to a few units of rounding.

  count = n - first;
  S0 = zeros(size(L));
  S1 = S0;
  S2 = S0;
  if count <= 0
    return;
  end
  % The sums over q = 0..count-1, then shifted by first: k = first + q.
  T0 = S0;
  T1 = S0;
  T2 = S0;
  near = abs(L) * count < 1;
  far = ~near;
  if any(far(:))
    x = L(far);
    g = -expm1(x);          % 1 - u
    h = -expm1(x * count);  % 1 - v
    T0(far) = h ./ g;
    if nargout > 1
      u = exp(x);
      v = exp(x * count);
      t1 = (h .* u - count * v .* g) ./ g .^ 2;
      T1(far) = t1;
      T2(far) = (h .* u - count ^ 2 * v .* g) ./ g .^ 2 + 2 * u .* t1 ./ g;
    end
  end
  if any(near(:))
    x = L(near);
    x = x(:);
    % T_m = sum over j of x^j/j! * P(m + j), P(r) = sum(q.^r), q < count:
    % |x|*count < 1, so 25 terms leave less than 1e-17 of the sum. One
    % matrix of the terms' coefficients, times the power sums.
    terms = 25;
    P = power_sums(count, terms + 2);
    coefficients = cumprod([ones(numel(x), 1), x * (1 ./ (1:terms - 1))], 2);
    T0(near) = coefficients * P(1:terms).';
    if nargout > 1
      T1(near) = coefficients * P(2:terms + 1).';
      T2(near) = coefficients * P(3:terms + 2).';
    end
  end
  shift = exp(L * first);
  S0 = shift .* T0;
  if nargout > 1
    S1 = shift .* (first * T0 + T1);
    S2 = shift .* (first ^ 2 * T0 + 2 * first * T1 + T2);
  end
end

function P = power_sums(count, top)
  % P(r + 1) = sum(q.^r) over q = 0..count-1, r = 0..top, kept for the
  % last four counts: a fit asks for the same few many times.
  persistent kept_counts kept
  if isempty(kept_counts)
    kept_counts = zeros(1, 0);
    kept = cell(1, 0);
  end
  at = find(kept_counts == count, 1);
  if ~isempty(at) && numel(kept{at}) >= top + 1
    P = kept{at};
    return;
  end
  q = (0:count - 1)';
  P = zeros(1, top + 1);
  % Scaled by count^r so that no power overflows; scaled back below.
  scaled = ones(count, 1);
  ratio = q / count;
  for r = 0:top
    P(r + 1) = sum(scaled) * count ^ r;
    scaled = scaled .* ratio;
  end
  P(1) = count;
  kept_counts = [count, kept_counts(1:min(end, 3))];
  kept = [{P}, kept(1:min(end, 3))];
end
