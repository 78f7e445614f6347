function text = run_settings(m)
%RUN_SETTINGS A measurement's settings in one phrase, from its fields: points, SF, spectral width, scans.
%   text = velkora.show.run_settings(m)
%
%   m is a measurement (velkora_measure, velkora_sequence, velkora_sum,
%   velkora_read_jcamp): its points are those of m.fid, SF is
%   m.params.SF, the width m.sw_khz and the scans m.scans (every run of
%   a cycle), or m.params.num_scans when m.scans is not given. What is
%   missing is left out (velkora.show.setting_text).
%
%   Example:
%     velkora.show.run_settings(velkora_measure())   % '16384 points, SF 21.3 MHz, SW 50 kHz, 8 scans'

  points = [];
  if isfield(m, 'fid')
    points = numel(m.fid);
  end
  scans = velkora.show.field_value(m, 'scans');
  if isempty(scans)
    scans = velkora.show.field_value(m, 'params', 'num_scans');
  end
  text = velkora.show.setting_text(points, velkora.show.field_value(m, 'params', 'SF'), ...
                                   velkora.show.field_value(m, 'sw_khz'), scans);
end
