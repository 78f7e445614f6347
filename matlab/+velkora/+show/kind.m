function name = kind(x)
%KIND The kind of toolbox result x is, told by its fields; '' for anything else.
%   name = velkora.show.kind(x)
%
%   Never raises: any value may be asked. A scalar struct that holds all
%   the fields that tell a kind is of that kind (the first that matches):
%     'array'               name, values, m, t_s, line (velkora_array)
%     'nutation'            pulse_time_us, signal, pulse90_us, pulse90_sd_us
%     'saturation recovery' recovery_time_s, recovered, T1_s, T1_sd_s (velkora_t1)
%     'inversion recovery'  tau_s, magnetisation, T1_s, T1_sd_s, efficiency
%     'echo'                te_s, top, T2_s, T2_sd_s
%     'resonance'           offset_hz, SF, snr, measurement (velkora_find_resonance)
%     'noise'               std_counts, per_scan_counts, dc_counts, measurement
%                           (velkora_noise)
%     'spectrum'            f_hz, ppm, spectrum, sf_mhz (velkora_process,
%                           velkora_read_jcamp)
%     'measurement'         params, sw_khz, t, fid, f_hz, spectrum
%                           (velkora_measure, velkora_sequence, velkora_sum,
%                           velkora_read_jcamp)
%   A struct vector, one element or more, that holds offset_hz, ppm,
%   fwhm_hz, snr and amplitude is a 'line table' (velkora_lines, an
%   array's line); any other struct array, even of measurements, is of
%   no kind.
%
%   Example:
%     velkora.show.kind(velkora_measure())   % 'measurement'
%     velkora.show.kind(struct('a', 1))      % ''

  kinds = {'array', {'name', 'values', 'm', 't_s', 'line'}; ...
           'nutation', {'pulse_time_us', 'signal', 'pulse90_us', 'pulse90_sd_us'}; ...
           'saturation recovery', {'recovery_time_s', 'recovered', 'T1_s', 'T1_sd_s'}; ...
           'inversion recovery', {'tau_s', 'magnetisation', 'T1_s', 'T1_sd_s', 'efficiency'}; ...
           'echo', {'te_s', 'top', 'T2_s', 'T2_sd_s'}; ...
           'resonance', {'offset_hz', 'SF', 'snr', 'measurement'}; ...
           'noise', {'std_counts', 'per_scan_counts', 'dc_counts', 'measurement'}; ...
           'spectrum', {'f_hz', 'ppm', 'spectrum', 'sf_mhz'}; ...
           'measurement', {'params', 'sw_khz', 't', 'fid', 'f_hz', 'spectrum'}};
  name = '';
  if ~(isstruct(x) && isvector(x))
    return;
  end
  if all(isfield(x, {'offset_hz', 'ppm', 'fwhm_hz', 'snr', 'amplitude'}))
    name = 'line table';
    return;
  end
  if ~isscalar(x)
    return;
  end
  for k = 1:size(kinds, 1)
    if all(isfield(x, kinds{k, 2}))
      name = kinds{k, 1};
      return;
    end
  end
end
