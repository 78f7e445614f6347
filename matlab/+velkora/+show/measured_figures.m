function lines = measured_figures(r, kind)
%MEASURED_FIGURES The short display of a resonance or noise result: its figures, and the measurement behind them.
%   lines = velkora.show.measured_figures(r, kind)
%
%   kind is 'resonance' (velkora_find_resonance) or 'noise'
%   (velkora_noise). lines is a cell row of text, e.g.
%     'resonance: offset_hz = 5000.012 +- 0.011 Hz, SF = 21.305000012 MHz'
%     'fwhm_hz = 6.37, snr = 1250'
%     'measured: 16384 points, SF 21.3 MHz, SW 50 kHz, 8 scans'
%     'started 2026-12-13T08:44:50'
%   or, for the noise, std_counts, per_scan_counts and dc_counts, each
%   of the two channels.
%
%   Example:
%     disp(char(velkora.show.measured_figures(velkora_noise(), 'noise')))

  if strcmp(kind, 'resonance')
    offset = sprintf('%.6g Hz', r.offset_hz);
    offset_sd = velkora.show.field_value(r, 'offset_sd_hz');
    if isnumeric(offset_sd) && isscalar(offset_sd)
      offset = velkora.draw.value_with_error(r.offset_hz, offset_sd, 'Hz');
    end
    lines = {sprintf('resonance: offset_hz = %s, SF = %.11g MHz', ...
                     offset, r.SF)};
    shown = {};
    fwhm_hz = velkora.show.field_value(r, 'fwhm_hz');
    if isnumeric(fwhm_hz) && isscalar(fwhm_hz)
      shown{end + 1} = sprintf('fwhm_hz = %.4g', fwhm_hz);
    end
    shown{end + 1} = sprintf('snr = %.4g', r.snr);
    lines{end + 1} = strjoin(shown, ', ');
  else
    lines = {sprintf('noise: std_counts = %s', pair_text(r.std_counts)), ...
             sprintf('per_scan_counts = %s, dc_counts = %s', pair_text(r.per_scan_counts), ...
                     pair_text(r.dc_counts))};
  end
  if isstruct(r.measurement) && isscalar(r.measurement)
    lines{end + 1} = ['measured: ' velkora.show.run_settings(r.measurement)];
    record = velkora.show.record_text(r.measurement);
    if ~isempty(record)
      lines{end + 1} = record;
    end
  end
end

function text = pair_text(values)
  % The two channels' values, as 'first and second'.
  text = strjoin(arrayfun(@(v) sprintf('%.5g', v), double(values(1:min(2, end))), 'UniformOutput', false), ...
                 ' and ');
end
