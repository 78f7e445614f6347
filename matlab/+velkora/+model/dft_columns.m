function [P, dP] = dft_columns(s, k, n)
%DFT_COLUMNS The spectrum of damped exponentials at chosen bins, exactly, and its derivatives.
%   P = velkora.model.dft_columns(s, k, n)
%   [P, dP] = velkora.model.dft_columns(s, k, n)
%
%   s   p poles per sample (a vector): the line exp(s(j)*m), m = 0..n-1
%   k   the bins (a column of whole numbers; bin k lies at k*sw_hz/n Hz,
%       negative below 0 Hz, as in fftshift(fft(fid)))
%   n   the FID's samples, its transform not zero-filled
%
%   P(b, j) is bin k(b) of fft of line j: the sum over m of
%   exp(s(j)*m)*exp(-2i*pi*k(b)*m/n), in closed form
%   (1 - exp(n*s(j)))/(1 - exp(s(j) - 2i*pi*k(b)/n)): a line's whole
%   spectrum, its tails and the first point counted whole included, at
%   any bin, so that a few bins of a spectrum can be fitted as exactly as
%   the FID behind them. dP(b, j) is its derivative by s(j), the sum of
%   m*exp(s(j)*m)*exp(-2i*pi*k(b)*m/n).
%
%   Example:
%     k = (-4:3)'; P = velkora.model.dft_columns(-0.1 + 0.5i, k, 8);
%     % equals fftshift(fft(exp((-0.1 + 0.5i)*(0:7)')))

  s = reshape(s, 1, []);
  % exp(s - 2i*pi*k/n) as a product: p + bins exponentials, not p*bins.
  q = exp((-2i * pi / n) * double(k(:))) .* exp(s);
  last = exp(n * s);
  below = 1 - q;
  P = (1 - last) ./ below;
  if nargout > 1
    % The sum of m*q^m over m < n, with q^n = exp(n*s) at every bin.
    dP = (q .* P - n * last) ./ below;
  end
end
