function decimation = receiver_decimation(params)
%RECEIVER_DECIMATION The decimation the receiver chooses for an experiment: ADC clock over SW, whole.
%   decimation = velkora.board.receiver_decimation(params)
%
%   params  ExciteAcquire's inputs by name; adc_freq (MHz) and SW (kHz)
%           are read
%
%   The whole number nearest to adc_freq over SW, a tie to the even one,
%   at least 4 and at most 65535; an SW of 0, less or NaN gives 65535.
%   The ratio is formed as ExciteAcquire hands it to the receiver (SW in
%   MHz), so that a tie is one for the receiver too. The spectral width
%   the receiver keeps is adc_freq * 1000 / decimation kHz, and
%   num_points take num_points * decimation / (adc_freq * 1000) ms.
%
%   Example:
%     velkora.board.receiver_decimation(struct('adc_freq', 75, 'SW', 50))    % 1500
%     velkora.board.receiver_decimation(struct('adc_freq', 0.1, 'SW', 8))    % 12, not 13

  ratio = params.adc_freq / (params.SW / 1000);
  decimation = round(ratio);
  if abs(ratio - fix(ratio)) == 0.5
    decimation = 2 * round(ratio / 2);
  end
  if ~(params.SW > 0) || isnan(decimation)
    decimation = 65535;
  end
  decimation = min(65535, max(4, decimation));
end
