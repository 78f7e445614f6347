% velkora_process of a 16384-point measurement zero-filled to 65536
% points, then velkora_lines, side by side in one Octave process with one
% fft of 65536 complex points and the allocation of its 65536-point complex
% result: the budget is three such ffts plus the allocation. Not a test:
% it prints the times, and beside them the parts: velkora_lines alone, and
% the transform velkora_process cannot do without (the FID zero-filled in
% fft(), which copies it into a 65536-point array first).
%
%   octave-cli bench/process_vs_fft.m [module folder]
%
% The module folder defaults to build/octave. The sample is the demo's:
% three lines, 8 scans, a 150 us transient time.

arguments = argv();
module_folder = fullfile(pwd, 'build', 'octave');
if ~isempty(arguments)
  module_folder = arguments{1};
end
addpath(module_folder);

unsetenv('VELKORA_SIM_JOURNAL');
setenv('VELKORA_SIM_SPEEDUP', '1e9');
setenv('VELKORA_SIM_SEED', '1');
setenv('VELKORA_SIM_RESONANCE_MHZ', '21.305:1:60,21.3042:0.6:40,21.3056:0.35:90');
m = velkora_measure(struct('trans_time', 150), 'Quiet', true);
samples = complex(randn(65536, 1), randn(65536, 1));
fid = complex(randn(16384, 1), randn(16384, 1));

function seconds = per_call(action, calls)
  % The fastest of seven rounds: the machine is shared.
  seconds = inf;
  for round = 1:7
    started = tic;
    for k = 1:calls
      action();
    end
    seconds = min(seconds, toc(started) / calls);
  end
end

function process_and_find(m)
  s = velkora_process(m, 'ZeroFill', 65536);
  L = velkora_lines(s);
end

calls = 40;
one_fft = per_call(@() fft(samples), calls);
allocation = per_call(@() complex(zeros(65536, 1), zeros(65536, 1)), calls);
zero_filled = per_call(@() fft(fid, 65536), calls);
process_only = per_call(@() velkora_process(m, 'ZeroFill', 65536), calls);
s = velkora_process(m, 'ZeroFill', 65536);
lines_only = per_call(@() velkora_lines(s), calls);
both = per_call(@() process_and_find(m), calls);
printf('fft of 65536 points       %7.3f ms\n', 1e3 * one_fft);
printf('allocation of its result  %7.3f ms\n', 1e3 * allocation);
printf('fft of 16384 zero-filled  %7.3f ms\n', 1e3 * zero_filled);
printf('velkora_process           %7.3f ms\n', 1e3 * process_only);
printf('velkora_lines             %7.3f ms\n', 1e3 * lines_only);
printf('velkora_process + lines   %7.3f ms = %.2f ffts + the allocation (budget 3)\n', ...
       1e3 * both, (both - allocation) / one_fft);
