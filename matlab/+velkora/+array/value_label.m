function label = value_label(name)
%VALUE_LABEL The arrayed input's name with its unit, for an axis.
%   label = velkora.array.value_label(name)
%
%   value_label('pulse_time') is 'pulse_time (us)'; 'run' is 'run'.

  units = {'SF', 'MHz'; 'SW', 'kHz'; 'pulse_time', 'us'; 'trans_time', 'us'; ...
           'repetition_delay', 's'; 'tx_phase', 'degrees'; 'adc_freq', 'MHz'};
  label = name;
  at = find(strcmp(name, units(:, 1)), 1);
  if ~isempty(at)
    label = sprintf('%s (%s)', name, units{at, 2});
  end
end
