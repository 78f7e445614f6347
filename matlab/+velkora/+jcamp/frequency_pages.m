function text = frequency_pages(s)
%FREQUENCY_PAGES The NTUPLES of a spectrum: its real and imaginary pages against Hz.
%   text = velkora.jcamp.frequency_pages(s)
%
%   The values are whole numbers of 12 digits times a power of ten.

  n = numel(s.f_hz);
  % The axis in Hz from the ppm of the spectrum's own reference.
  x_hz = s.ppm(:) * s.sf_mhz;
  step_hz = (x_hz(end) - x_hz(1)) / (n - 1);
  values = {real(s.spectrum(:)), imag(s.spectrum(:))};
  factor = velkora.jcamp.scale_factor(max([abs(values{1}); abs(values{2})]));
  text = velkora.jcamp.ntuples_text('NMR SPECTRUM', {'FREQUENCY', 'SPECTRUM/REAL', ...
                                    'SPECTRUM/IMAG'}, 'HZ', x_hz(1), step_hz, x_hz(end), values, ...
                                    [factor factor], x_hz / step_hz, '%.6f');
end
