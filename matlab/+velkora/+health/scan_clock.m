function clock = scan_clock(params, period_s, speedup, timeout_s)
%SCAN_CLOCK The board's scan period against the host's clock, from BoardState during one run.
%   clock = velkora.health.scan_clock(params, period_s, speedup, timeout_s)
%
%   params     the twelve inputs of the run (velkora.board.experiment_parameters), of
%              several scans; nothing is fetched
%   period_s   the scan period programmed: pulse, transient time,
%              acquisition and repetition delay, in the board's seconds
%   speedup    how many times faster than real time the board runs
%   timeout_s  the board's seconds to wait before it is stopped
%
%   Starts the run and reads BoardState about every half millisecond until
%   the last scan, noting the host's time before and after each reading.
%   A reading that shows c scans says that scan c ended before it was
%   taken and scan c + 1 after it began. With the scans ending at
%   t0 + k * P, every pair of an earlier and a later bound limits P from
%   above or below: the period is certainly within the bounds, which
%   narrow as the run lengthens, whatever the host's load, which only
%   widens them.
%
%   Fields of clock:
%     ratio    the period measured, times speedup, over period_s: the
%              middle of bound, or NaN when bound is wider than +-0.1 %
%     bound    1-by-2, the lowest and highest ratio the readings allow
%              ([NaN NaN] when they do not limit it)
%     note     '' or why ratio is NaN
%     real_s   how long the run lasted on the host's clock
%
%   Errors: velkora:rejected (ExciteAcquire refused the run),
%   velkora:timeout and velkora:stopped as velkora_measure raises them;
%   the board is stopped on any error and on Ctrl-C.

  % The guard exists before ExciteAcquire starts the board.
  board_run = containers.Map({'unfinished'}, {true});
  guard = onCleanup(@() velkora.board.halt_unfinished(board_run));
  velkora.board.start_experiment(params, board_run);

  started = tic;
  capacity = 4096;
  before = zeros(capacity, 1);
  after = zeros(capacity, 1);
  counts = zeros(capacity, 1);
  readings = 0;
  while true
    readings = readings + 1;
    if readings > capacity
      capacity = 2 * capacity;
      before(capacity) = 0;
      after(capacity) = 0;
      counts(capacity) = 0;
    end
    before(readings) = toc(started);
    [status, scans] = BoardState;
    after(readings) = toc(started);
    counts(readings) = double(scans);
    if counts(readings) >= params.num_scans
      break;
    end
    if mod(double(status), 2) == 1
      error('velkora:stopped', 'the board stopped after %d of %d scans', counts(readings), ...
            params.num_scans);
    end
    if after(readings) * speedup > timeout_s
      error('velkora:timeout', '%d of %d scans done after %g s: the board was stopped', ...
            counts(readings), params.num_scans, timeout_s);
    end
    velkora.board.sleep_seconds(0.0005);
  end
  board_run('unfinished') = false;
  before = before(1:readings);
  after = after(1:readings);
  counts = counts(1:readings);

  clock = struct('ratio', NaN, 'bound', [NaN NaN], 'note', '', 'real_s', after(end));
  period_bound = period_limits(before, after, counts, params.num_scans);
  clock.bound = period_bound * speedup / period_s;
  if all(isfinite(clock.bound)) && diff(clock.bound) <= 0.002 * mean(clock.bound)
    clock.ratio = mean(clock.bound);
  elseif all(isfinite(clock.bound))
    clock.note = sprintf(['the scan clock could not be timed to 0.1 %%: its %d scans took %.3g s ' ...
                          'of real time and the readings leave it between %.4f and %.4f'], ...
                         params.num_scans, after(end), clock.bound);
  else
    clock.note = sprintf(['the scan clock was not timed: the run was too fast to time (%d scans ' ...
                          'of %.3g s were done in %.3g s of real time at a speed-up of %g)'], ...
                         params.num_scans, period_s, after(end), speedup);
  end
end

function bound = period_limits(before, after, counts, num_scans)
  % Scan k ends at t0 + k P. A reading between before and after that
  % shows c scans: scan c ended by after (an upper bound U on T_c), scan
  % c + 1 had not ended at before (a lower bound L on T_(c+1)). For a
  % lower bound at k and an upper bound at m: (m - k) P < U_m - L_k when
  % m > k, (k - m) P > L_k - U_m when k > m. The tightest bound of each
  % scan is kept.
  uppers = accumarray(counts(counts >= 1), after(counts >= 1), [num_scans 1], @min, Inf);
  lower_index = counts + 1;
  keep = lower_index <= num_scans;
  lowers = accumarray(lower_index(keep), before(keep), [num_scans 1], @max, -Inf);
  % The pairs far apart bound it tightest: the first and last hundred
  % scans of each kind are enough, and keep the pairs few.
  m = ends_of(find(isfinite(uppers)));
  k = ends_of(find(isfinite(lowers)));
  bound = [NaN NaN];
  if isempty(m) || isempty(k)
    return;
  end
  [upper_scan, lower_scan] = meshgrid(m, k);
  span = upper_scan - lower_scan;
  difference = uppers(upper_scan) - lowers(lower_scan);
  from_above = difference(span > 0) ./ span(span > 0);
  from_below = difference(span < 0) ./ span(span < 0);
  if ~isempty(from_above) && ~isempty(from_below)
    bound = [max(from_below), min(from_above)];
  end
end

function kept = ends_of(indices)
  if numel(indices) > 200
    indices = indices([1:100, end - 99:end]);
  end
  kept = indices;
end
