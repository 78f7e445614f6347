function [misfit, excess, sigma] = line_misfit(residual, sw_hz, offset_hz, fwhm_hz, transform)
%LINE_MISFIT Where what a fit leaves stands above the noise: near which lines, and how far.
%   [misfit, excess, sigma] = velkora.model.line_misfit(residual, sw_hz, offset_hz, fwhm_hz)
%   [misfit, excess, sigma] = velkora.model.line_misfit(..., transform)
%
%   residual   what the fit leaves of the samples it fitted (a column)
%   sw_hz      the spectral width, Hz
%   offset_hz, fwhm_hz   the lines' offsets and full widths, Hz (columns)
%   transform  fft(residual) when the caller has it already, else [] (or
%              left out)
%
%   The residual's spectrum, count bins of count samples (independent
%   bins), is compared with the noise: for complex white noise of sd
%   sigma per channel each bin's power over 2*sigma^2*count is
%   exponential of mean 1. sigma is taken from the lower quartile of the
%   power over the whole band (every other bin, 2048 to 4096 of them
%   spread over the band: sigma within about 1 %), which a misfit near a
%   few lines does not reach. Around each line (within twice its width and at least 4 bins
%   on each side) the bins' normalised power sums to about their number,
%   nb, within sqrt(nb). A line misfits when that sum exceeds
%   nb + 6*sqrt(nb) + 12 and 1.5*nb: a fit of the right shape reaches
%   that about once in 10^6 lines; a shape the model does not have (a
%   Gaussian fitted as a Lorentzian) at a few tens of times the noise
%   does.
%
%   misfit  true for each line whose neighbourhood misfits (a column)
%   excess  that sum over nb: 1 for noise alone (a column)
%   sigma   the noise per sample and channel so estimated (NaN for fewer
%           than 16 samples)

  p = numel(offset_hz);
  misfit = false(p, 1);
  excess = ones(p, 1);
  sigma = NaN;
  count = numel(residual);
  if count < 16
    return;
  end
  if nargin < 5 || isempty(transform)
    transform = fft(residual);
  end
  power = real(transform) .^ 2 + imag(transform) .^ 2;
  spread = power(1:max(2, 2 ^ floor(log2(count / 2048))):end);
  unit = velkora.model.kth_smallest(spread, max(1, round(numel(spread) / 4))) / -log(0.75);
  sigma = sqrt(unit / (2 * count));
  if p == 0 || ~(unit > 0)
    return;
  end
  % The bins within reach of each offset, the band taken as a circle:
  % sums from the running sum over the band, a window that passes its
  % end taking the whole band's sum once more.
  bin_hz = sw_hz / count;
  running = [0; cumsum(power / unit)];
  reach = round(max(2 * fwhm_hz(:), 4 * bin_hz) / bin_hz);
  reach = min(reach, floor((count - 1) / 2));
  centre = mod(round(offset_hz(:) / bin_hz), count);
  low = centre - reach;
  nb = 2 * reach + 1;
  high = low + nb;
  total = running(mod(high, count) + 1) - running(mod(low, count) + 1) + ...
          running(end) * (floor(high / count) - floor(low / count));
  excess = total ./ nb;
  misfit = total > nb + 6 * sqrt(nb) + 12 & total > 1.5 * nb;
end
