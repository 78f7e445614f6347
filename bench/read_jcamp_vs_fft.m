% velkora_read_jcamp of another program's spectrum: 32768 points of 200
% lines, real and imaginary pages of an NTUPLES NMR SPECTRUM, its x in Hz
% falling (as spectrometer software writes it), in one Octave process
% beside one fft of 65536 complex points. Not a test: it prints the cost
% of reading the file, in those ffts and in seconds per megabyte, and then
% of velkora_lines on what was read, in the same ffts (the fastest of five
% calls; and in processor time against an fft on one thread), and how
% many of the 200 lines it found within 0.002 ppm or 1.5 points,
% whichever is larger: of all, and of those whose top is 5 % of the
% tallest or more.
%
%   octave-cli bench/read_jcamp_vs_fft.m [module folder]
%
% The module folder defaults to build/octave. The spectrum: 200 lines
% from 0.5 to 9.5 ppm at 500 MHz, 0.5 to 2 Hz wide, heights over two
% decades, a noise of 1 per sample, written whole numbers times a factor.

arguments = argv();
module_folder = fullfile(pwd, 'build', 'octave');
if ~isempty(arguments)
  module_folder = arguments{1};
end
addpath(module_folder);
% The writer of the tests' NTUPLES files.
addpath(fullfile(fileparts(mfilename('fullpath')), '..', 'tests', 'octave', 'support'));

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

function seconds = cpu_per_call(action, calls)
  % The least processor time of five rounds.
  seconds = inf;
  for round = 1:5
    started = cputime();
    for k = 1:calls
      action();
    end
    seconds = min(seconds, (cputime() - started) / calls);
  end
end

randn('state', 3);
rand('state', 3);
n = 32768;
sf_mhz = 500.13;
sw_hz = 12 * sf_mhz;
centre_hz = 5 * sf_mhz;
t = (0:n - 1)' / sw_hz;
fid = complex(randn(n, 1), randn(n, 1));
offset_hz = zeros(200, 1);
width_hz = zeros(200, 1);
amplitude = zeros(200, 1);
for k = 1:200
  offset_hz(k) = (0.5 + 9 * rand()) * sf_mhz - centre_hz;
  width_hz(k) = 0.5 + 1.5 * rand();
  amplitude(k) = 10 ^ (1 + 2 * rand());
  fid = fid + amplitude(k) * exp((2i * pi * offset_hz(k) - pi * width_hz(k)) * t);
end
% The peak table: each line's shift and its top, the sum of its n
% samples at its own frequency, a*(1 - r^n)/(1 - r), r = exp(-pi*width/sw).
r = exp(-pi * width_hz / sw_hz);
table_ppm = (centre_hz + offset_hz) / sf_mhz;
table_height = amplitude .* (1 - r .^ n) ./ (1 - r);
tolerance_ppm = max(0.002, 1.5 * sw_hz / n / sf_mhz);
x_hz = centre_hz + ((0:n - 1)' - n / 2) * (sw_hz / n);
spectrum = fftshift(fft(fid));
file = [tempname() '.jdx'];
write_ntuples(file, flipud(x_hz), flipud(spectrum), sf_mhz);
megabytes = dir(file).bytes / 1e6;

samples = complex(randn(65536, 1), randn(65536, 1));
fft_s = per_call(@() fft(samples), 200);
read_s = per_call(@() velkora_read_jcamp(file), 3);
s = velkora_read_jcamp(file);
lines_s = per_call(@() velkora_lines(s), 1);
% In processor time too, the FFT on one thread as velkora_lines runs: a
% shared machine's load moves the clock's ratio far more than this one.
threads = fftw('threads');
fftw('threads', 1);
fft_cpu_s = cpu_per_call(@() fft(samples), 200);
fftw('threads', threads);
lines_cpu_s = cpu_per_call(@() velkora_lines(s), 1);
L = velkora_lines(s);
delete(file);
found = false(200, 1);
for k = 1:200
  found(k) = ~isempty(L) && min(abs([L.ppm] - table_ppm(k))) <= tolerance_ppm;
end
tall = table_height >= 0.05 * max(table_height);
printf('one fft of 65536 points:   %8.3f ms\n', 1000 * fft_s);
printf('velkora_read_jcamp:        %8.1f ms = %6.1f ffts (%.2f MB, %.3f s per MB)\n', ...
       1000 * read_s, read_s / fft_s, megabytes, read_s / megabytes);
printf('velkora_lines on it:       %8.1f ms = %6.1f ffts (%d lines reported)\n', ...
       1000 * lines_s, lines_s / fft_s, numel(L));
printf('  in processor time:       %8.1f ms = %6.1f ffts of one thread (%.3f ms)\n', ...
       1000 * lines_cpu_s, lines_cpu_s / fft_cpu_s, 1000 * fft_cpu_s);
printf('  of the 200 lines found within %.4f ppm: %d; of the %d at 5 %% of the tallest or more: %d\n', ...
       tolerance_ppm, nnz(found), nnz(tall), nnz(found & tall));
