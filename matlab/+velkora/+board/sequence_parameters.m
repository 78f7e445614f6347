function params = sequence_parameters(p, events, caller)
%SEQUENCE_PARAMETERS The twelve values a run of RunSequence records, from a struct of its inputs and its table.
%   params = velkora.board.sequence_parameters(p, events, caller)
%
%   p       RunSequence's scalar inputs by name, as for
%           velkora.board.experiment_parameters (fields left out take the
%           usual experiment's values), or [] for none
%   events  the table of events, checked (velkora.check.events)
%   caller  the calling function's name, for the messages
%
%   params holds ExciteAcquire's twelve inputs by name: those of p, and
%   pulse_time and shape of the table's last pulse, trans_time the wait
%   right before the window. So what reads a measurement's params (its
%   run's length, the delay before its first sample) reads a sequence's.
%   Errors: those of velkora.board.experiment_parameters.

  params = velkora.board.experiment_parameters(p, caller);
  codes = events(:, 1);
  last_pulse = find(codes == 1 | codes == 2, 1, 'last');
  params.pulse_time = events(last_pulse, 2);
  shapes = {'hard', 'sinc'};
  params.shape = shapes{codes(last_pulse)};
  params.trans_time = events(end - 1, 2);
end
