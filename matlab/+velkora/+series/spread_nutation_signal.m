function g = spread_nutation_signal(pulse_us, pulse90_us, offset_hz, spread)
%SPREAD_NUTATION_SIGNAL The nutation curve of a sample over which B1 is spread: the mean of nutation_signal.
%   g = velkora.series.spread_nutation_signal(pulse_us, pulse90_us, offset_hz, spread)
%
%   pulse_us    the pulses' lengths, us (a column)
%   pulse90_us  the quarter turn of the mean B1, us
%   offset_hz   the line's offset from SF, Hz
%   spread      B1's relative standard deviation over the sample (0: a
%               uniform B1)
%
%   B1 Gaussian about its mean: a part whose B1 is scaled by c turns a
%   quarter in pulse90_us/c, and the signal is the mean of
%   velkora.series.nutation_signal over the parts, taken by Gauss-Hermite
%   quadrature of 24 nodes (exact for these curves to far below the
%   noise). velkora.series.fit_nutation_spread fits it; velkora_plot
%   draws a nutation result with it.
%
%   Example:
%     g = velkora.series.spread_nutation_signal((0:0.5:40)', 10, 0, 0.1);

  [nodes, node_weights] = hermite_rule();
  g = zeros(size(pulse_us));
  for j = 1:numel(nodes)
    scale = max(1 + spread * nodes(j), 1e-3);
    g = g + node_weights(j) * velkora.series.nutation_signal(pulse_us, pulse90_us / scale, offset_hz);
  end
end

function [nodes, weights] = hermite_rule()
  % Gauss-Hermite nodes and weights for the standard normal
  % distribution (Golub and Welsch: the eigenvalues of the Jacobi matrix
  % of the probabilists' Hermite polynomials), 24 of them.
  persistent kept_nodes kept_weights
  if isempty(kept_nodes)
    count = 24;
    off = sqrt(1:count - 1);
    [vectors, values] = eig(diag(off, 1) + diag(off, -1));
    kept_nodes = diag(values);
    kept_weights = vectors(1, :)' .^ 2;
  end
  nodes = kept_nodes;
  weights = kept_weights;
end
