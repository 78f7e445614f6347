function m = measurement(params, events, options, note, caller)
%MEASUREMENT One measurement: the runs of a phase cycle started, followed to their last scan, fetched and summed.
%   m = velkora.board.measurement(params, events, options, note, caller)
%
%   params   the twelve inputs of ExciteAcquire, checked (velkora.board.experiment_parameters,
%            velkora.board.refuse_unrunnable)
%   events   [] for ExciteAcquire's one pulse, or a table of events
%            (velkora.check.events) that RunSequence plays with the
%            scalars of params
%   options  velkora.board.measure_options' result
%   note     the option 'Note' (velkora.board.note_option)
%   caller   the calling function's name, for the messages
%
%   Each run's guard is there before the command starts the board: a
%   Ctrl-C or an error from then on stops it, a run that finished or was
%   refused is left alone. m holds the fields velkora_measure's help
%   lists. Warnings and errors are velkora_measure's.

  speedup = velkora.board.speedup();

  % Phase cycling: run k transmits at tx_phase + steps(k); its FID comes
  % back turned by that step (a step of 90 degrees moves the first
  % channel's signal into the second: times +i), so it is turned back by
  % it before the runs are summed. Steps are multiples of 90 degrees, for
  % which cosd and sind are exact.
  steps = (0:options.Cycle - 1) * 360 / options.Cycle;
  runs = zeros(params.num_points, numel(steps));
  scans = 0;
  saturated = false;
  for k = 1:numel(steps)
    step_params = params;
    step_params.tx_phase = params.tx_phase + steps(k);
    progress = '';
    if numel(steps) > 1
      progress = sprintf('tx_phase step %d of %d: ', k, numel(steps));
    end
    velkora.board.sleep_seconds(options.Wait / speedup);
    if k == 1
      % The measurement is dated by the call that starts its first run.
      started = datestr(now, 'yyyy-mm-ddTHH:MM:SS');
    end
    step = run_to_end(step_params, events, options, speedup, progress, k == 1);
    if k == 1
      report = step.report;
      sw_khz = step.sw_khz;
      acq_time_ms = step.acq_time_ms;
    end
    runs(:, k) = step.fid * (cosd(steps(k)) - 1i * sind(steps(k)));
    scans = scans + step.scans;
    status = step.status;
    saturated = saturated || step.saturated;
  end
  fid = sum(runs, 2);
  warn_unless_cycle_recovered(runs, steps, caller);
  if saturated
    warning('velkora:saturated', ['acquired samples sit at the int32 limits: ' ...
            'use fewer scans or less amplitude']);
  end
  driver = regexp(report, 'library version ([^\r\n]*)', 'tokens', 'once');
  if isempty(driver)
    driver = {''};
  end
  n = params.num_points;
  sw_hz = 1000 * sw_khz;

  m = struct();
  m.params = params;
  if ~isempty(events)
    m.events = events;
  end
  m.report = report;
  m.sw_khz = sw_khz;
  m.acq_time_ms = acq_time_ms;
  m.status = status;
  m.scans = scans;
  [f_hz, t] = velkora.spectrum.offsets_and_times(n, sw_hz);
  m.t = t;
  m.fid = fid;
  m.f_hz = f_hz;
  m.spectrum = fftshift(fft(fid));
  m.saturated = saturated;
  m.started = started;
  m.driver = driver{1};
  m.cycle = options.Cycle;
  m.wait_s = options.Wait;
  m.note = note;
  m.toolbox = velkora.record.toolbox_version();
end

function step = run_to_end(params, events, options, speedup, progress, show_report)
  % One run: started, followed to its last scan and fetched. The guard is
  % there before the command starts the board: a Ctrl-C or an error from
  % then on stops it, unless the command refused to start it.
  board_run = containers.Map({'unfinished'}, {true});
  guard = onCleanup(@() velkora.board.halt_unfinished(board_run));
  report = velkora.board.start_experiment(params, board_run, events);
  if ~options.Quiet && show_report
    fprintf('%s', report);
  end
  [sw_khz, acq_time_ms] = actual_timing(report, params);

  expected_s = velkora.board.expected_run_seconds(params, acq_time_ms, events);
  timeout_s = options.Timeout;
  if isempty(timeout_s)
    timeout_s = 2 * expected_s + 10;
  end
  [status, scans] = follow_board(params.num_scans, expected_s, timeout_s, speedup, ...
                                 options.Quiet, progress, board_run);
  board_run('unfinished') = false;

  [first, second] = FetchSamples;
  n = params.num_points;
  first = first(1:n);
  second = second(1:n);
  limits = [intmin('int32') intmax('int32')];
  step = struct('report', report, 'sw_khz', sw_khz, 'acq_time_ms', acq_time_ms, ...
                'status', status, 'scans', scans, ...
                'fid', double(first) + 1i * double(second), ...
                'saturated', any(ismember(first, limits)) || any(ismember(second, limits)));
end

function [sw_khz, acq_time_ms] = actual_timing(report, params)
  % The report prints the width to six decimals; the decimation it implies
  % gives it exactly (the ADC clock divided by that whole number).
  printed = regexp(report, 'Actual SW used is +([^ ]+) kHz', 'tokens', 'once');
  if isempty(printed)
    error('velkora:rejected', 'the command printed no actual spectral width:\n%s', report);
  end
  printed_khz = str2double(printed{1});
  decimation = round(params.adc_freq * 1000 / printed_khz);
  sw_khz = params.adc_freq * 1000 / decimation;
  if ~(abs(sw_khz - printed_khz) <= 1e-6)
    sw_khz = printed_khz;
  end
  acq_time_ms = params.num_points / sw_khz;
end

function [status, scans] = follow_board(num_scans, expected_s, timeout_s, speedup, quiet, ...
                                        progress, board_run)
  % Waits in real time; the board's seconds pass speedup times faster. On
  % a board slowed down the real wait ends too, after a day (or the
  % time-out, when longer).
  real_limit_s = max(86400, timeout_s);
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
      fprintf('%sscan %d of %d\n', progress, scans, num_scans);
      shown_scans = scans;
      shown_at = elapsed;
    end
    if finished
      return;
    end
    if mod(status, 2) == 1
      error('velkora:stopped', 'the board stopped after %d of %d scans', scans, num_scans);
    end
    if elapsed * speedup > timeout_s || elapsed > real_limit_s
      % Stopped first, so that the count is the one BoardState gives now.
      HaltBoard;
      board_run('unfinished') = false;
      [~, scans] = BoardState;
      error('velkora:timeout', ['%d of %d scans done after %g s: the board was stopped ' ...
            '(option Timeout)'], double(scans), num_scans, timeout_s);
    end
    velkora.board.sleep_seconds(poll_s);
  end
end

function recovered = warn_unless_cycle_recovered(runs, steps_deg, caller)
  % Warn when the first run of a phase cycle read more than the later ones.
  % runs       num_points-by-K: each run's FID turned back by its phase
  %            step, so that the sample's signal is alike in every run
  % steps_deg  the K transmit phase steps, degrees
  % caller     the calling function's name, for the message
  %
  % A sample that had not recovered from the run before reads less in the
  % runs that follow the first closely: the first run, after however long
  % a pause, is the strongest. Each run's share of the signal is its
  % projection on the sum of the other runs (whose noise is independent
  % of its own), with each run's offset (the mean of its last quarter)
  % taken away and the FID's first points (a ringing probe's) left out;
  % what does not follow the transmit phase (the DC offset, the
  % quadrature image) lies off the signal's frequencies and hardly
  % projects. The share's standard deviation is the run's noise (from its
  % spectrum's baseline) over that sum's norm. When the first run's share
  % exceeds the mean of the later ones by more than 5 standard deviations
  % of that difference and by more than 2 % of the first, the warning
  % velkora:notRecovered says so, naming 'Wait', and recovered is false.
  %
  % A quadrature imbalance leaves in each run, turned back, the image of
  % the signal times exp(-2i*step): on resonance the image lies on the
  % line itself and does project, alternately up and down in a cycle of
  % four. So the first run is compared only with the later runs whose
  % image turns as its own (0 and 180 degrees: the third of four, the
  % second of two); the image then adds alike to both sides.
  recovered = true;
  count = size(runs, 2);
  points = size(runs, 1);
  if count < 2 || points < 16
    return;
  end
  tail = floor(0.75 * points) + 1:points;
  runs = runs - repmat(sum(runs(tail, :), 1) / numel(tail), points, 1);
  % The noise per point and channel, from each run's spectrum.
  noise = zeros(1, count);
  spectra = fft(runs);
  for k = 1:count
    noise(k) = velkora.spectrum.baseline_noise_rms(spectra(:, k)) / sqrt(points);
  end
  % A ringing probe's first points are left out: broadband and large,
  % they would weigh more than the lines, and a receiver's imbalance
  % makes them differ from run to run.
  first = min(max(32, floor(points / 64)), floor(points / 4)) + 1;
  runs = runs(first:end, :);
  summed = sum(runs, 2);
  share = zeros(1, count);
  share_sd = zeros(1, count);
  for k = 1:count
    % On the sum of the other runs, whose noise is not this run's own.
    others = summed - runs(:, k);
    power = real(others' * others);
    if ~(power > 0 && isfinite(power))
      return;
    end
    share(k) = real(others' * runs(:, k)) / power;
    share_sd(k) = noise(k) / sqrt(power);
  end
  image_turn = exp(-2i * pi / 180 * steps_deg(:).');
  alike = find(abs(image_turn(2:end) - image_turn(1)) < 1e-9) + 1;
  if isempty(alike)
    alike = 2:count;
  end
  later = sum(share(alike)) / numel(alike);
  difference_sd = sqrt(share_sd(1) ^ 2 + sum(share_sd(alike) .^ 2) / numel(alike) ^ 2);
  excess = share(1) - later;
  recovered = ~(excess > 5 * difference_sd && excess > 0.02 * share(1));
  if ~recovered
    warning('velkora:notRecovered', ['%s: the later runs of the cycle read %.2f of the ' ...
            'first run''s signal: the sample had not recovered between runs, so the cycle ' ...
            'does not cancel what it should: give ''Wait'' of about 5*T1'], caller, ...
            later / share(1));
  end
end
