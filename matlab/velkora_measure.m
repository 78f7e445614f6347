function m = velkora_measure(p, varargin)
%VELKORA_MEASURE Run one experiment on the board to its end and return its data.
%   m = velkora_measure(p)
%   m = velkora_measure(p, 'Quiet', true, 'Timeout', 60, 'Wait', 2)
%   m = velkora_measure()
%
%   Starts the experiment with ExciteAcquire, follows the board with
%   BoardState until every scan is done, fetches both channels with
%   FetchSamples and returns the FID, its spectrum and their axes.
%
%   p is a struct whose fields are ExciteAcquire's inputs by name; a field
%   left out takes the value of the usual experiment:
%     num_points 16384, SF 21.3 (MHz), SW 50 (kHz), pulse_time 10 (us),
%     trans_time 20 (us), repetition_delay 0.1 (s), num_scans 8,
%     tx_phase 0 (degrees), bypass_fir 0, adc_freq 75 (MHz),
%     amplitude 1, shape 'hard'
%   velkora_measure() or velkora_measure(struct()) runs exactly that.
%
%   Options (name-value pairs, names in any case):
%     'Quiet'    true: print nothing (default false: ExciteAcquire's report
%                and the progress, "scan 3 of 8", about once a second)
%     'Timeout'  seconds to wait for the scans (default: twice the run's
%                expected length plus 10 s); then the board is stopped and
%                the error velkora:timeout raised
%     'Wait'     seconds to wait before starting (default 0), for the
%                sample to recover from the run before: about 5*T1
%   On the simulated board with VELKORA_SIM_SPEEDUP set, 'Timeout' and
%   'Wait' are in the board's time: the real waits are divided by it.
%
%   Fields of m:
%     params       the twelve values used (counts truncated as the board does)
%     report       the text ExciteAcquire printed
%     sw_khz       the spectral width actually used, kHz: ADC clock divided
%                  by the receiver's decimation, exactly
%     acq_time_ms  acquisition time of one scan, ms
%     status       the board's last status word (double)
%     scans        scans completed (double)
%     t            num_points-by-1 sample times, s, from 0
%     fid          num_points-by-1 complex: first channel + i*second, summed
%                  over the scans, in counts
%     f_hz         num_points-by-1 offsets from SF, Hz, in fftshift order
%     spectrum     fftshift(fft(fid))
%     saturated    true when an acquired sample sits at the int32 limits;
%                  the warning velkora:saturated then says so
%     started      when ExciteAcquire was called, local time, ISO 8601
%                  'yyyy-mm-ddTHH:MM:SS'
%     driver       the driver library's version text, as ExciteAcquire
%                  printed it ('' when it printed none)
%
%   Errors: velkora:badParameter (an unknown field, a value that is not a
%   finite real number, a bad option), velkora:rejected (ExciteAcquire
%   refused the experiment; its text is the message and nothing is
%   fetched), velkora:timeout (the board was stopped), velkora:stopped (the
%   board stopped before the last scan). Interrupting the wait (Ctrl-C)
%   stops the board; a run that finishes is left alone.
%
%   Example: 16 scans of 4096 points, the spectrum around SF:
%     p = struct('num_points', 4096, 'num_scans', 16);
%     m = velkora_measure(p);
%     plot(m.f_hz, abs(m.spectrum))
%
%   See also velkora_plot, velkora_find_resonance, ExciteAcquire, BoardState.

  if nargin < 1 || isequal(p, [])
    p = struct();
  end
  options = read_options(varargin);
  params = complete_parameters(p);
  speedup = board_speedup();
  if options.Wait > 0
    pause(options.Wait / speedup);
  end

  started = datestr(now, 'yyyy-mm-ddTHH:MM:SS');
  report = start_experiment(params);
  driver = regexp(report, 'library version ([^\r\n]*)', 'tokens', 'once');
  if isempty(driver)
    driver = {''};
  end
  if ~options.Quiet
    fprintf('%s', report);
  end
  % An error or Ctrl-C from here on stops the board through the guard.
  board_run = containers.Map({'unfinished'}, {true});
  guard = onCleanup(@() halt_unfinished(board_run));
  [sw_khz, acq_time_ms] = actual_timing(report, params);

  expected_s = 3e-6 + params.num_scans * (1e-6 * (params.pulse_time + params.trans_time) + ...
                                          1e-3 * acq_time_ms + params.repetition_delay);
  timeout_s = options.Timeout;
  if isempty(timeout_s)
    timeout_s = 2 * expected_s + 10;
  end
  [status, scans] = follow_board(params.num_scans, expected_s, timeout_s, speedup, ...
                                 options.Quiet);
  board_run('unfinished') = false;

  [first, second] = FetchSamples;
  n = params.num_points;
  first = first(1:n);
  second = second(1:n);
  limits = [intmin('int32') intmax('int32')];
  saturated = any(ismember(first, limits)) || any(ismember(second, limits));
  if saturated
    warning('velkora:saturated', ['acquired samples sit at the int32 limits: ' ...
            'use fewer scans or less amplitude']);
  end
  fid = double(first) + 1i * double(second);
  sw_hz = 1000 * sw_khz;

  m = struct();
  m.params = params;
  m.report = report;
  m.sw_khz = sw_khz;
  m.acq_time_ms = acq_time_ms;
  m.status = status;
  m.scans = scans;
  m.t = (0:n - 1)' / sw_hz;
  m.fid = fid;
  m.f_hz = ((0:n - 1)' - floor(n / 2)) * (sw_hz / n);
  m.spectrum = fftshift(fft(fid));
  m.saturated = saturated;
  m.started = started;
  m.driver = driver{1};
end

function options = read_options(args)
  options = struct('Quiet', false, 'Timeout', [], 'Wait', 0);
  names = fieldnames(options);
  if mod(numel(args), 2) ~= 0
    error('velkora:badParameter', 'options come in name-value pairs: %s', ...
          'velkora_measure(p, ''Quiet'', true)');
  end
  for k = 1:2:numel(args)
    match = [];
    if ischar(args{k})
      match = find(strcmpi(args{k}, names));
    end
    if isempty(match)
      error('velkora:badParameter', 'unknown option %s: the options are %s', ...
            describe(args{k}), strjoin(names', ', '));
    end
    options.(names{match}) = args{k + 1};
  end
  if ~is_real_scalar(options.Quiet)
    error('velkora:badParameter', 'option Quiet must be true or false');
  end
  options.Quiet = logical(options.Quiet);
  if ~isempty(options.Timeout) && ~(is_real_scalar(options.Timeout) && options.Timeout > 0)
    error('velkora:badParameter', 'option Timeout must be a number of seconds above 0');
  end
  if ~(is_real_scalar(options.Wait) && isfinite(options.Wait) && options.Wait >= 0)
    error('velkora:badParameter', 'option Wait must be a finite number of seconds, 0 or more');
  end
  options.Timeout = double(options.Timeout);
  options.Wait = double(options.Wait);
end

function params = complete_parameters(p)
  % ExciteAcquire's inputs in their order, with the usual experiment's values.
  params = struct('num_points', 16384, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, ...
                  'trans_time', 20, 'repetition_delay', 0.1, 'num_scans', 8, ...
                  'tx_phase', 0, 'bypass_fir', 0, 'adc_freq', 75, 'amplitude', 1, ...
                  'shape', 'hard');
  if ~(isstruct(p) && isscalar(p))
    error('velkora:badParameter', 'p must be a struct of ExciteAcquire''s inputs by name');
  end
  known = fieldnames(params);
  given = fieldnames(p);
  for k = 1:numel(given)
    name = given{k};
    if ~any(strcmp(name, known))
      hint = '';
      same_but_case = known(strcmpi(name, known));
      if ~isempty(same_but_case)
        hint = sprintf(' (did you mean %s?)', same_but_case{1});
      end
      error('velkora:badParameter', 'p.%s is not an input of ExciteAcquire%s; they are %s', ...
            name, hint, strjoin(known', ', '));
    end
    value = p.(name);
    if strcmp(name, 'shape')
      if ~(ischar(value) && size(value, 1) == 1)
        error('velkora:badParameter', 'p.shape must be a text: ''hard'' or ''sinc''');
      end
    elseif ~(is_real_scalar(value) && isfinite(value))
      error('velkora:badParameter', 'p.%s must be a finite real number', name);
    else
      value = double(value);
    end
    params.(name) = value;
  end
  % The board counts in whole numbers, cut toward zero.
  for name = {'num_points', 'num_scans', 'bypass_fir'}
    params.(name{1}) = fix(params.(name{1}));
  end
end

function ok = is_real_scalar(value)
  ok = (isnumeric(value) || islogical(value)) && isscalar(value) && isreal(value);
end

function text = describe(value)
  if ischar(value)
    text = ['''' value ''''];
  else
    text = sprintf('of class %s', class(value));
  end
end

function speedup = board_speedup()
  % The simulated board's clock runs this many times faster than real time.
  speedup = str2double(getenv('VELKORA_SIM_SPEEDUP'));
  if ~(isfinite(speedup) && speedup > 0)
    speedup = 1;
  end
end

function report = start_experiment(params)
  try
    report = evalc(['ExciteAcquire(params.num_points, params.SF, params.SW, ' ...
                    'params.pulse_time, params.trans_time, params.repetition_delay, ' ...
                    'params.num_scans, params.tx_phase, params.bypass_fir, ' ...
                    'params.adc_freq, params.amplitude, params.shape)']);
  catch err
    % The command's own refusals carry no identifier; a missing command does.
    if ~isempty(err.identifier)
      rethrow(err);
    end
    error('velkora:rejected', '%s', err.message);
  end
  refusal = regexp(report, '^Error: ([^\n]*)', 'tokens', 'once', 'lineanchors');
  if ~isempty(refusal)
    error('velkora:rejected', '%s', refusal{1});
  end
end

function [sw_khz, acq_time_ms] = actual_timing(report, params)
  % The report prints the width to six decimals; the decimation it implies
  % gives it exactly (the ADC clock divided by that whole number).
  printed = regexp(report, 'Actual SW used is +([^ ]+) kHz', 'tokens', 'once');
  if isempty(printed)
    error('velkora:rejected', 'ExciteAcquire printed no actual spectral width:\n%s', report);
  end
  printed_khz = str2double(printed{1});
  decimation = round(params.adc_freq * 1000 / printed_khz);
  sw_khz = params.adc_freq * 1000 / decimation;
  if ~(abs(sw_khz - printed_khz) <= 1e-6)
    sw_khz = printed_khz;
  end
  acq_time_ms = params.num_points / sw_khz;
end

function [status, scans] = follow_board(num_scans, expected_s, timeout_s, speedup, quiet)
  % Waits in real time; the board's seconds pass speedup times faster.
  poll_s = min(0.2, max(0.001, expected_s / speedup / 50));
  started = tic;
  shown_scans = -1;
  shown_at = -Inf;
  while true
    % Time taken before the board is read: a board found unfinished had
    % at least this long.
    elapsed = toc(started);
    [status, scans] = BoardState;
    status = double(status);
    scans = double(scans);
    finished = scans >= num_scans;
    if ~quiet && scans ~= shown_scans && (finished || elapsed - shown_at >= 1)
      fprintf('scan %d of %d\n', scans, num_scans);
      shown_scans = scans;
      shown_at = elapsed;
    end
    if finished
      return;
    end
    if mod(status, 2) == 1
      error('velkora:stopped', 'the board stopped after %d of %d scans', scans, num_scans);
    end
    if elapsed * speedup > timeout_s
      error('velkora:timeout', ['%d of %d scans done after %g s: the board was stopped ' ...
            '(option Timeout)'], scans, num_scans, timeout_s);
    end
    pause(poll_s);
  end
end

function halt_unfinished(board_run)
  if board_run('unfinished')
    HaltBoard;
  end
end
