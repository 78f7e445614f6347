function [measurements, repeat] = measure_runs(plan, options, caller, progress)
%MEASURE_RUNS The runs of a calibration series, every one checked before the first, then measured in order.
%   [measurements, repeat] = velkora.series.measure_runs(plan, options, caller, progress)
%
%   plan          a struct array of ExciteAcquire's inputs, one per run;
%                 its last run repeats the first, to tell whether the
%                 sample recovered
%   options       velkora.board.measure_options' result: each run is
%                 measured quietly with options.pass_on
%   caller        the calling function's name, for the messages
%   progress      progress(k): the line printed after run k, unless
%                 options.Quiet ('' prints nothing)
%   measurements  every run but the last, a column struct array
%   repeat        the last run's measurement
%
%   Every run is checked (velkora.board.refuse_unrunnable) before the
%   first, so that a bad pulse time or delay is found before any time is
%   spent on the others.

  for k = 1:numel(plan)
    velkora.board.refuse_unrunnable(plan(k), options, caller);
  end
  runs = cell(numel(plan), 1);
  for k = 1:numel(plan)
    runs{k} = velkora_measure(plan(k), 'Quiet', true, options.pass_on{:});
    text = progress(k);
    if ~options.Quiet && ~isempty(text)
      fprintf('%s\n', text);
    end
  end
  measurements = [runs{1:end - 1}]';
  repeat = runs{end};
end
