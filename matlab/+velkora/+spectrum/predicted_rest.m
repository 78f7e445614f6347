function added = predicted_rest(f_hz, sw_hz, amplitude, broadened, samples_before, at_start)
%PREDICTED_REST The rest of velkora_process's back prediction, in the spectrum: a sample's fraction, the first point half.
%   added = velkora.spectrum.predicted_rest(f_hz, sw_hz, amplitude, broadened, samples_before, at_start)
%
%   f_hz            the spectrum's offsets from SF, Hz (ascending, evenly
%                   spaced)
%   amplitude       the lines' amplitudes at the first sample
%   broadened       their poles per sample, line broadening included
%   samples_before  D, the start of the phase's time axis before the
%                   first sample, in samples
%   at_start        amplitude.*exp(-D*broadened)
%   added           what velkora_process adds to the spectrum at f_hz
%                   before its zero-order phase (a column)
%
%   The back prediction: what the lines' FID from the start of the
%   phase's time axis to the first sample adds, phased by the first-order
%   phase, less half of the lines' first point at the start (the
%   trapezoid's weight of a first point): with it the lines sum as if
%   acquired from the start, on a flat baseline. For a line a*z^k (k = 0
%   the first sample) and w = exp(-2i*pi*f/sw) at each offset f, the
%   phased spectrum of the acquired FID is w^D*a*sum over k of (z*w)^k,
%   w^D = exp(-2i*pi*D*f/sw) the first-order phase's ramp; from the start,
%   D samples earlier, it is A*sum over k of (z*w)^k, A = a*z^-D. The
%   difference is w^D*a*((z*w)^-D - 1)/(1 - z*w). With D = d - e, d whole
%   and 0 <= e < 1, that is w^D*a*(the sum of (z*w)^k over k = -d..-1)
%   (velkora.spectrum.predicted_samples, transformed with the FID) plus
%   a*z^-d*(z^e - w^-e)/(1 - z*w), which varies with f only on the scale of
%   the spectral width, as smooth at a line as away from it: worked out
%   here on 1025 offsets and interpolated. Then less A/2 for each line.

  points = numel(f_hz);
  whole = ceil(samples_before);
  fraction = whole - samples_before;
  if fraction == 0
    added = -sum(at_start) / 2;
    return;
  end
  % On every step-th bin from the first (the last node beyond the last
  % last bin), then linearly between the nodes, a column of bins each.
  step = max(1, ceil((points - 1) / 1024));
  nodes = floor((points - 1) / step) + 2;
  grid = f_hz(1) + (0:nodes - 1)' * (step * (f_hz(min(2, end)) - f_hz(1)));
  s = reshape(broadened, [], 1);
  w = exp((-2i * pi / sw_hz) * grid);
  smooth = ((exp(fraction * s.') - exp((2i * pi * fraction / sw_hz) * grid)) ./ ...
            (1 - w * exp(s.'))) * (reshape(amplitude, [], 1) .* exp(-whole * s)) - ...
           sum(at_start) / 2;
  if step > 1
    smooth = smooth(1:end - 1).' + ((0:step - 1)' / step) * diff(smooth).';
  end
  if numel(smooth) == points
    added = reshape(smooth, [], 1);
  else
    added = reshape(smooth(1:points), [], 1);
  end
end
