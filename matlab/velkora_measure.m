function m = velkora_measure(p, varargin)
%VELKORA_MEASURE Run one experiment on the board to its end and return its data.
%   m = velkora_measure(p)
%   m = velkora_measure(p, 'Quiet', true, 'Timeout', 60, 'Wait', 2, 'Cycle', 4, 'Note', text)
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
%   num_points, num_scans and bypass_fir must be whole numbers.
%
%   Options (name-value pairs, names in any case):
%     'Quiet'    true or false (1 or 0): true prints nothing (default
%                false: ExciteAcquire's report and the progress,
%                "scan 3 of 8", about once a second)
%     'Timeout'  seconds to wait for the scans of each run (default: twice
%                the run's expected length plus 10 s); then the board is
%                stopped and the error velkora:timeout raised
%     'Wait'     seconds to wait before each run (default 0, at most a
%                day), for the sample to recover from the run before:
%                about 5*T1
%     'Cycle'    1 (default), 2 or 4: as many runs, the transmit phase
%                stepped through p.tx_phase + 0, 180 or + 0, 90, 180, 270
%                degrees; each run's FID is turned back by its step and
%                the runs are summed, so the signal adds up while what
%                does not follow the transmit phase cancels: 2 steps
%                cancel the receiver's DC offset, 4 steps the DC offset and
%                the quadrature image (the mirror image of a line that an
%                imbalance between the two channels makes). The runs must
%                find the sample alike: when the first run reads more
%                signal than the later ones, beyond their noise (a sample
%                that had not recovered from the run before, which also
%                leaves part of the DC offset and the image uncancelled),
%                the warning velkora:notRecovered asks for 'Wait'.
%     'Note'     a text of one row kept with the measurement as given
%                (default ''): what was measured, for the record
%   On the simulated board with VELKORA_SIM_SPEEDUP set, 'Timeout' and
%   'Wait' are in the board's time: the real waits are divided by it, and
%   end after a day of real time at most (the wait for the scans after the
%   time-out, when that is longer). The variable is read as the board
%   reads it (decimal or 0x hex, blanks around it allowed; anything else
%   is a speed-up of 1).
%
%   Fields of m:
%     params       the twelve values used (tx_phase that of the first run)
%     report       the text ExciteAcquire printed (for the first run)
%     sw_khz       the spectral width actually used, kHz: ADC clock divided
%                  by the receiver's decimation, exactly
%     acq_time_ms  acquisition time of one scan, ms
%     status       the board's last status word (double)
%     scans        scans completed, of every run of the cycle (double)
%     t            num_points-by-1 sample times, s, from 0
%     fid          num_points-by-1 complex: first channel + i*second, summed
%                  over the scans (and the runs of the cycle, each turned
%                  back by its phase step), in counts
%     f_hz         num_points-by-1 offsets from SF, Hz, in fftshift order
%     spectrum     fftshift(fft(fid))
%     saturated    true when an acquired sample sits at the int32 limits;
%                  the warning velkora:saturated then says so
%     started      when ExciteAcquire was called, local time, ISO 8601
%                  'yyyy-mm-ddTHH:MM:SS'
%     driver       the driver library's version text, as ExciteAcquire
%                  printed it ('' when it printed none)
%     cycle        the option 'Cycle': the number of runs summed
%     wait_s       the option 'Wait': seconds waited before each run
%     note         the option 'Note'
%     toolbox      the version of these functions, such as '1.0.0'
%
%   Warnings: velkora:saturated (above), velkora:notRecovered (the runs of
%   a cycle read different signals: give 'Wait' of about 5*T1).
%
%   Errors: velkora:badParameter (p not one struct, an unknown field, a
%   value that is not a finite real number or not a whole number where
%   one is needed, a value outside the board's limits (num_points 1 to
%   16384, num_scans at least 1, pulse_time and trans_time at least
%   0.065 us, amplitude 0 to 1, adc_freq above 0, shape 'hard' or
%   'sinc'), an SF or SW not above 0 (the board would run them, but
%   nothing measured there can be processed or saved), a bad option name or value, a run expected to last more
%   than a day, or forever, without 'Timeout'; all found before the
%   board is opened), velkora:rejected (ExciteAcquire refused what only
%   the board can refuse; its text is the message and nothing is fetched),
%   velkora:timeout (the board was stopped), velkora:stopped (the board
%   stopped before the last scan). Interrupting the wait (Ctrl-C) stops
%   the board; a run that finishes is left alone.
%
%   Example: 16 scans of 4096 points, the spectrum around SF:
%     p = struct('num_points', 4096, 'num_scans', 16);
%     m = velkora_measure(p);
%     plot(m.f_hz, abs(m.spectrum))
%
%   See also velkora_plot, velkora_find_resonance, ExciteAcquire, BoardState.

  if nargin < 1
    p = [];
  end
  [note, varargin] = velkora.board.note_option(varargin, 'velkora_measure');
  options = velkora.board.measure_options(varargin, 'velkora_measure');
  params = velkora.board.experiment_parameters(p, 'velkora_measure');
  velkora.board.refuse_unrunnable(params, options, 'velkora_measure');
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
      % The measurement is dated by its first ExciteAcquire call.
      started = datestr(now, 'yyyy-mm-ddTHH:MM:SS');
    end
    step = run_to_end(step_params, options, speedup, progress, k == 1);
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
  warn_unless_cycle_recovered(runs, steps, 'velkora_measure');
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

function step = run_to_end(params, options, speedup, progress, show_report)
  % One run: started, followed to its last scan and fetched. The guard is
  % there before ExciteAcquire starts the board: a Ctrl-C or an error from
  % then on stops it, unless the command refused to start it.
  board_run = containers.Map({'unfinished'}, {true});
  guard = onCleanup(@() velkora.board.halt_unfinished(board_run));
  report = velkora.board.start_experiment(params, board_run);
  if ~options.Quiet && show_report
    fprintf('%s', report);
  end
  [sw_khz, acq_time_ms] = actual_timing(report, params);

  expected_s = velkora.board.expected_run_seconds(params, acq_time_ms);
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
