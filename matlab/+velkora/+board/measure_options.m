function options = measure_options(args, caller)
%MEASURE_OPTIONS velkora_measure's options, read and checked, for it and for the functions over it.
%   options = velkora.board.measure_options(args, caller)
%
%   args    the caller's varargin: name-value pairs, names in any case
%   caller  the calling function's name, for the messages
%
%   Fields of options:
%     Quiet          logical; option 'Quiet': true, false, 1 or 0 (default false)
%     Timeout        seconds, a finite number above 0, or [] when not given
%     Wait           seconds before each run, 0 to a day (86400) (default 0)
%     Cycle          1, 2 or 4 runs of stepped transmit phase (default 1)
%     pass_on        the options other than Quiet as name-value pairs for
%                    velkora_measure: {'Wait', w, 'Cycle', c} and, when
%                    given, 'Timeout', t
%   Every value is checked here, before any run: velkora:badParameter.

  defaults = struct('Quiet', false, 'Timeout', [], 'Wait', 0, 'Cycle', 1);
  options = velkora.check.options(args, defaults, caller);
  options.Quiet = velkora.check.flag(options.Quiet, 'Quiet', caller);
  % [] stands for the default time-out; any other value must be a number.
  if ~(isa(options.Timeout, 'double') && isempty(options.Timeout))
    options.Timeout = velkora.check.number(options.Timeout, 'Timeout', caller, 0, true);
  end
  options.Wait = velkora.check.number(options.Wait, 'Wait', caller, 0);
  % A wait of years is a slip of the finger, and would never return.
  if options.Wait > 86400
    error('velkora:badParameter', '%s: option Wait must be at most a day (86400 s), not %g s', ...
          caller, options.Wait);
  end
  cycle = options.Cycle;
  if ~(isnumeric(cycle) && isscalar(cycle) && isreal(cycle) && any(cycle == [1 2 4]))
    error('velkora:badParameter', '%s: option Cycle must be 1, 2 or 4', caller);
  end
  options.Cycle = double(cycle);
  options.pass_on = {'Wait', options.Wait, 'Cycle', options.Cycle};
  if ~isempty(options.Timeout)
    options.pass_on = [options.pass_on, {'Timeout', options.Timeout}];
  end
end
