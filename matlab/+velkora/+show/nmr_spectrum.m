function lines = nmr_spectrum(s)
%NMR_SPECTRUM The short display of a spectrum: its settings, its phases and noise, its strongest lines.
%   lines = velkora.show.nmr_spectrum(s)
%
%   s is a spectrum of velkora_process or velkora_read_jcamp. lines is a
%   cell row of text, e.g.
%     'spectrum: 65536 points, SF 21.3 MHz, SW 50 kHz, 8 scans'
%     'FID of 16384 points, started 2026-12-13T08:44:50'
%     'phase 35.2 deg, 2815 deg across SW; line broadening 0 Hz; noise rms 1.87e+04'
%     '2 lines of SNR 10 or more (velkora_lines), the strongest:'
%     '  5000.012 +- 0.011 Hz    4.7000 ppm   amplitude 399650 +- 1200'
%   The lines are those velkora_lines(s) gives, read from the model of
%   the FID that velkora_process fitted, the 3 strongest; a spectrum
%   without that model (a file's) names the call that fits one, which
%   is not made here: a display stays quick. Lines that cannot be read
%   leave their rows out, and velkora_lines' warnings are not shown.
%
%   Example:
%     disp(char(velkora.show.nmr_spectrum(velkora_process(velkora_measure()))))

  points = numel(s.spectrum);
  sw_khz = [];
  if isnumeric(s.f_hz) && isreal(s.f_hz) && numel(s.f_hz) == points && points >= 2
    % f_hz is evenly spaced, one spacing for each point across the width.
    sw_khz = (s.f_hz(end) - s.f_hz(1)) / (points - 1) * points / 1000;
  end
  scans = velkora.show.field_value(s, 'scans');
  lines = {['spectrum: ' velkora.show.setting_text(points, s.sf_mhz, sw_khz, scans)]};
  record = {velkora.show.record_text(s)};
  fid_points = velkora.show.field_value(s, 'params', 'num_points');
  if isnumeric(fid_points) && isscalar(fid_points) && isreal(fid_points) && ...
     fid_points ~= points
    record = [{sprintf('FID of %d points', round(fid_points))}, record];
  end
  record = record(~cellfun('isempty', record));
  if ~isempty(record)
    lines{end + 1} = strjoin(record, ', ');
  end
  lines{end + 1} = processing_text(s);
  if isfield(s, 'model')
    lines = [lines, strongest_lines(s)];
  else
    lines{end + 1} = 'no model of the FID: velkora_lines(s) fits one';
  end
end

function text = processing_text(s)
  parts = {};
  phases = [velkora.show.field_value(s, 'phase0_deg'), velkora.show.field_value(s, 'phase1_deg')];
  if isnumeric(phases) && isreal(phases) && numel(phases) == 2
    parts{end + 1} = sprintf('phase %.4g deg, %.4g deg across SW', phases);
  end
  lb_hz = velkora.show.field_value(s, 'lb_hz');
  if isnumeric(lb_hz) && isscalar(lb_hz) && isreal(lb_hz)
    parts{end + 1} = sprintf('line broadening %.4g Hz', lb_hz);
  end
  noise = velkora.show.field_value(s, 'noise_rms');
  if isnumeric(noise) && isscalar(noise) && isreal(noise)
    parts{end + 1} = sprintf('noise rms %.4g', noise);
  end
  text = strjoin(parts, '; ');
end

function lines = strongest_lines(s)
  % At most 3 rows, the strongest first, as velkora_lines orders them.
  lines = {};
  warnings = warning('off', 'all');
  [last_message, last_id] = lastwarn();
  try
    L = velkora_lines(s);
  catch
    L = [];
  end
  warning(warnings);
  lastwarn(last_message, last_id);
  if ~isstruct(L)
    return;
  end
  if isempty(L)
    lines = {'no line of SNR 10 or more (velkora_lines)'};
    return;
  end
  if numel(L) == 1
    lines = {'1 line of SNR 10 or more (velkora_lines):'};
  else
    lines = {sprintf('%d lines of SNR 10 or more (velkora_lines), the strongest:', numel(L))};
  end
  shown = L(1:min(3, numel(L)));
  offsets = arrayfun(@(line) velkora.draw.value_with_error(line.offset_hz, line.offset_sd_hz, ...
                                                           'Hz'), shown, 'UniformOutput', false);
  width = max(cellfun('length', offsets));
  for k = 1:numel(shown)
    amplitude = strtrim(velkora.draw.value_with_error(shown(k).amplitude, ...
                                                      shown(k).amplitude_sd, ''));
    lines{end + 1} = sprintf('  %*s  %9.4f ppm   amplitude %s', width, offsets{k}, ...
                             shown(k).ppm, amplitude);
  end
end
