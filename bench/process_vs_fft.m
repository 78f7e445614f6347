% velkora_process of a 16384-point measurement with 10 lines across the
% band, zero-filled to 65536 points, then velkora_lines, side by side in
% one Octave process with one fft of 65536 complex points: the budget is
% 30 such ffts; and the same with 60 lines, whose budget is 300. Not
% a test: it prints the times and their ratio, and beside them the parts:
% velkora_lines alone, and the transform velkora_process cannot do
% without (the FID zero-filled in fft(), which copies it into a
% 65536-point array first); and velkora_process split into the model of
% the FID (velkora.model.fid_lines) and the rest.
%
%   octave-cli bench/process_vs_fft.m [module folder]
%
% The module folder defaults to build/octave. The sample: 10 lines from
% -19 to +19 kHz, of T2 20 to 90 ms, 8 scans, a 150 us transient time;
% then 60 lines over the same band, of T2 20 to 89 ms.

arguments = argv();
module_folder = fullfile(pwd, 'build', 'octave');
if ~isempty(arguments)
  module_folder = arguments{1};
end
addpath(module_folder);

unsetenv('VELKORA_SIM_JOURNAL');
setenv('VELKORA_SIM_SPEEDUP', '1e9');
setenv('VELKORA_SIM_SEED', '1');
offsets_hz = linspace(-19000, 19000, 10) + 137;
t2_ms = [20 30 45 60 90 25 35 50 70 80];
entries = arrayfun(@(k) sprintf('%.6f:%.2f:%g', 21.3 + offsets_hz(k) * 1e-6, 0.3 + 0.07 * k, ...
                                 t2_ms(k)), 1:10, 'UniformOutput', false);
setenv('VELKORA_SIM_RESONANCE_MHZ', strjoin(entries, ','));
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

calls = 10;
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
printf('velkora_process + lines   %7.3f ms = %.1f ffts of 65536 points (budget 30)\n', ...
       1e3 * both, both / one_fft);
printf('lines found: %d of 10\n', numel(velkora_lines(s)));
% Where the time goes: the model of the FID, the rest of velkora_process
% (the transform, its phases, the axes), velkora_lines.
model_only = per_call(@() velkora.model.fid_lines(m.fid, 1000 * m.sw_khz, s.model.delay_s), calls);
printf('split: model of the FID %.3f ms, rest of velkora_process %.3f ms, velkora_lines %.3f ms\n', ...
       1e3 * model_only, 1e3 * (process_only - model_only), 1e3 * lines_only);

offsets_hz = linspace(-19000, 19000, 60) + 37;
entries = arrayfun(@(k) sprintf('%.6f:%.3f:%d', 21.3 + offsets_hz(k) * 1e-6, ...
                                 0.3 + 0.7 * mod(7 * k, 11) / 11, 20 + mod(13 * k, 70)), ...
                   1:60, 'UniformOutput', false);
setenv('VELKORA_SIM_RESONANCE_MHZ', strjoin(entries, ','));
m = velkora_measure(struct('trans_time', 150), 'Quiet', true);
one_fft = per_call(@() fft(samples), calls);
many = per_call(@() process_and_find(m), 3);
printf('60 lines: velkora_process + lines %7.3f ms = %.1f ffts of 65536 points (budget 300)\n', ...
       1e3 * many, many / one_fft);
printf('lines found: %d of 60\n', numel(velkora_lines(velkora_process(m, 'ZeroFill', 65536))));
