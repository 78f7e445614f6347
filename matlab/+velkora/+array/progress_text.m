function text = progress_text(name, value, k, count, row)
%PROGRESS_TEXT One line on a run of an array: which, its value and its strongest line.
%   text = velkora.array.progress_text(name, value, k, count, row)
%
%   row is velkora.array.strongest_line's result for the run.

  text = sprintf('array %d of %d: %s %g: ', k, count, name, value);
  if isstruct(row) && ~isempty(row)
    text = [text sprintf('line %+.2f Hz, FWHM %.3g Hz, amplitude %.4g, SNR %.3g', ...
                         row.offset_hz, row.fwhm_hz, row.amplitude, row.snr)];
  else
    text = [text 'no line'];
  end
end
