function params = own_params(block, params, points)
%OWN_PARAMS The twelve inputs of ExciteAcquire as velkora_write_jcamp wrote them.
%   params = velkora.jcamp.own_params(block, params, points)
%
%   ##$NUM_POINTS= ... ##$SHAPE=, in their order, then the fields of params
%   the file does not give. ##$NUM_POINTS= is the FID's length: a whole
%   number from 1 to points (the points of the data read), else the file is
%   refused (velkora:cannotRead).

  names = {'num_points', 'SF', 'SW', 'pulse_time', 'trans_time', 'repetition_delay', ...
           'num_scans', 'tx_phase', 'bypass_fir', 'adc_freq', 'amplitude', 'shape'};
  own = struct();
  for k = 1:numel(names)
    label = ['$' upper(strrep(names{k}, '_', ''))];
    at = velkora.jcamp.record_of(block, label);
    if isempty(at)
      continue;
    end
    if strcmp(names{k}, 'shape')
      own.shape = velkora.jcamp.text(block, label);
    else
      own.(names{k}) = velkora.jcamp.number(block, label, true);
    end
  end
  if isfield(own, 'num_points')
    count = own.num_points;
    if ~(count >= 1 && count == round(count) && count <= points)
      at = velkora.jcamp.record_of(block, '$NUMPOINTS');
      velkora.jcamp.fail(block, block.records(at(1)).line, sprintf(['##$NUM_POINTS= %.15g, but ' ...
                         'the data hold %d points'], count, points));
    end
  end
  for name = fieldnames(params)'
    if ~isfield(own, name{1})
      own.(name{1}) = params.(name{1});
    end
  end
  params = own;
end
