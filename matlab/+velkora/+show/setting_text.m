function text = setting_text(points, sf_mhz, sw_khz, scans)
%SETTING_TEXT A measurement's settings in one phrase: points, SF, spectral width, scans.
%   text = velkora.show.setting_text(points, sf_mhz, sw_khz, scans)
%
%   '4096 points, SF 21.3 MHz, SW 50 kHz, 4 scans'; a value that is not
%   one real number (a field a file did not give, [] or NaN) is left out.
%
%   Example:
%     velkora.show.setting_text(16384, 21.3, 50, 1)   % '16384 points, SF 21.3 MHz, SW 50 kHz, 1 scan'

  parts = {};
  if is_number(points)
    parts{end + 1} = sprintf('%d points', round(points));
  end
  if is_number(sf_mhz)
    parts{end + 1} = sprintf('SF %.10g MHz', sf_mhz);
  end
  if is_number(sw_khz)
    parts{end + 1} = sprintf('SW %.6g kHz', sw_khz);
  end
  if is_number(scans)
    if scans == 1
      parts{end + 1} = '1 scan';
    else
      parts{end + 1} = sprintf('%d scans', round(scans));
    end
  end
  text = strjoin(parts, ', ');
end

function ok = is_number(value)
  ok = isnumeric(value) && isscalar(value) && isreal(value) && ~isnan(value);
end
