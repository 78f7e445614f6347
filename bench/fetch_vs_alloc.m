% The board's fetch of 16384 points with noise, side by side in one Octave
% process with what it must not cost much more than: allocating the two
% 16384x1 int32 arrays it returns. Not a test: it prints the times.
%
%   octave-cli bench/fetch_vs_alloc.m [module folder]
%
% The module folder defaults to build/octave.
%
% Octave copies a command's outputs into arrays of its own. Depending on
% how the heap lies, glibc may hand the top of the heap back to the system
% after each call and fault it in again at the next, which adds several
% hundred microseconds to every call whatever the board does. Run with
% MALLOC_TRIM_THRESHOLD_=268435456 MALLOC_TOP_PAD_=16777216 in the
% environment to see the fetch without that.

arguments = argv();
module_folder = fullfile(pwd, 'build', 'octave');
if ~isempty(arguments)
  module_folder = arguments{1};
end
addpath(module_folder);

unsetenv('VELKORA_SIM_JOURNAL');
unsetenv('VELKORA_SIM_DATA');
setenv('VELKORA_SIM_SPEEDUP', '1e9');

function seconds = per_call(action, calls)
  % The fastest of five rounds: the machine is shared.
  seconds = inf;
  for round = 1:5
    started = tic;
    for k = 1:calls
      action();
    end
    seconds = min(seconds, toc(started) / calls);
  end
end

function allocate_two()
  first = zeros(16384, 1, 'int32');
  second = zeros(16384, 1, 'int32');
end

function fetch_two()
  [first, second] = FetchSamples;
end

calls = 500;
samples = {'1 line', '', ''
            '3 lines, T1 300 ms', '21.305:1:50,21.3042:0.5:20,21.2971:0.3:80', '300'};
for scans = [1 1000000]
  for s = 1:rows(samples)
    setenv('VELKORA_SIM_RESONANCE_MHZ', samples{s, 2});
    setenv('VELKORA_SIM_T1_MS', samples{s, 3});
    evalc(sprintf('ExciteAcquire(16384, 21.3, 50, 10, 20, 0, %d, 0, 0, 75, 1, ''hard'')', scans));
    pause(0.05);  % at this speed-up every scan is done
    [status, done] = BoardState;
    alloc = per_call(@allocate_two, calls);
    fetch = per_call(@fetch_two, calls);
    printf('%7d scans, %-18s  fetch %6.1f us  two allocations %5.1f us  ratio %4.1f\n', ...
           done, samples{s, 1}, 1e6 * fetch, 1e6 * alloc, fetch / alloc);
  end
end
