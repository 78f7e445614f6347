function decimation = receiver_decimation(params)
%RECEIVER_DECIMATION The decimation the receiver chooses for an experiment: ADC clock over SW, whole.
%   decimation = velkora.board.receiver_decimation(params)
%
%   params  ExciteAcquire's inputs by name; adc_freq (MHz) and SW (kHz)
%           are read
%
%   The whole number nearest to adc_freq over SW, at least 4 and at most
%   65535; an SW of 0, less or NaN gives 65535. The spectral width the
%   receiver keeps is adc_freq * 1000 / decimation kHz, and num_points
%   take num_points * decimation / (adc_freq * 1000) ms.
%
%   Example:
%     velkora.board.receiver_decimation(struct('adc_freq', 75, 'SW', 50))   % 1500

  decimation = round(params.adc_freq * 1000 / params.SW);
  if ~(params.SW > 0) || isnan(decimation)
    decimation = 65535;
  end
  decimation = min(65535, max(4, decimation));
end
