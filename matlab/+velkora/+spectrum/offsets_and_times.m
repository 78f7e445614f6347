function [f_hz, t] = offsets_and_times(n, sw_hz)
%OFFSETS_AND_TIMES The axes of a measurement: each bin's offset from SF in fftshift order, each sample's time.
%   f_hz = velkora.spectrum.offsets_and_times(n, sw_hz)
%   [f_hz, t] = velkora.spectrum.offsets_and_times(n, sw_hz)
%
%   n      the number of points (of the FID, or of its zero-filled spectrum)
%   sw_hz  the spectral width, Hz
%   f_hz   n-by-1, Hz: bin k of fftshift(fft(fid)) lies at
%          (k - 1 - floor(n/2)) * sw_hz/n, so SF's bin is floor(n/2) + 1
%   t      n-by-1, s: sample k at (k - 1)/sw_hz
%
%   Example:
%     [f_hz, t] = velkora.spectrum.offsets_and_times(4, 1000)   % f_hz -500 -250 0 250

  % The bin numbers counted from SF's bin, then one multiply: one pass
  % over the points, which matters for a zero-filled spectrum.
  first = floor(n / 2);
  f_hz = (-first:n - 1 - first)' * (sw_hz / n);
  if nargout > 1
    t = (0:n - 1)' / sw_hz;
  end
end
