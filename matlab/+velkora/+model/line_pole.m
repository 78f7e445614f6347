function [z, peak_value, a] = line_pole(X, w, fid_points)
%LINE_POLE One decaying line fitted exactly to a few bins of its spectrum.
%   [z, peak_value, a] = velkora.model.line_pole(X, w, fid_points)
%
%   X           a few bins (three or more) of fft(fid, M), M >= fid_points
%   w           exp(-2i*pi*f_hz/sw_hz) at those bins, f_hz their offsets
%   fid_points  n, the FID's own length before zero-filling
%
%   A line a*z^k, k = 0 .. n-1, sums at a bin to
%   X = a*(1 - (z*w)^n)/(1 - z*w), whatever its phase and decay, cut off
%   at n points and zero-filled. X = a - d*w^n + z*(w.*X), with d = a*z^n,
%   is linear in a, d and z: a least-squares solve gives them. At the bins
%   of an FID that is not zero-filled w^n is 1 and d merges into a, which
%   is then exact only for a line that has died away by the last point.
%
%   z           angle(z)*sw_hz/(2*pi) is the line's offset in Hz and
%               -log(abs(z))*sw_hz/pi its full width at half height
%   peak_value  the fitted spectrum at the line's own offset: its angle is
%               the line's phase there, its magnitude the line's height
%   a           the line's first point: without zero-filling its spectrum
%               is a/(1 - z*w) at every bin

  wn = w .^ fid_points;
  if max(abs(wn - 1)) < 1e-9
    solution = [ones(size(X)), w .* X] \ X;
    z = solution(2);
    a = solution(1);
    at_centre = a;
  else
    solution = [ones(size(X)), -wn, w .* X] \ X;
    z = solution(3);
    a = solution(1);
    % At the line's own offset z*w is abs(z).
    at_centre = solution(1) - solution(2) * (abs(z) / z) ^ fid_points;
  end
  peak_value = at_centre / (1 - abs(z));
end
