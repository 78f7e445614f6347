% velkora_lines on spectra that other programs wrote: a crowded spectrum
% of 200 lines read from a JCAMP-DX file (its peaks found, at what cost in
% FFTs), the amounts and standard errors of isolated and overlapping lines
% against their truths over repeated noise, the compound fixture's own
% peak table. The truths are worked out here: each line's top is the sum
% of its n samples at its own frequency, a*(1 - r^n)/(1 - r) with
% r = exp(-pi*width/sw), its area sw/2 times a; the spectra are sums of
% the lines' transforms written in closed form.
%
%   octave-cli test_region_lines.m <module folder>
1;

% The spectrum of lines a*z^k, k = 0..n-1, at the offsets f_hz (ascending
% bins of an FID of n samples at sw_hz): each line's transform in closed
% form, a*(1 - z^n)/(1 - z*exp(-2i*pi*f/sw)), summed.
function X = lorentzians(f_hz, sw_hz, n, offset_hz, width_hz, amplitude)
  X = zeros(size(f_hz));
  w = exp(-2i * pi * f_hz / sw_hz);
  for j = 1:numel(offset_hz)
    z = exp((2i * pi * offset_hz(j) - pi * width_hz(j)) / sw_hz);
    X = X + amplitude(j) * (1 - z ^ n) ./ (1 - z * w);
  end
end

% A spectrum as velkora_read_jcamp gives one of another program: f_hz
% ascending about centre_hz, no phases, the noise of real(spectrum).
function s = read_like(f_hz, spectrum, sf_mhz, noise_rms)
  s = struct('f_hz', f_hz, 'ppm', f_hz / sf_mhz, 'spectrum', spectrum, 'phase0_deg', 0, ...
             'phase1_deg', 0, 'lb_hz', 0, 'sf_mhz', sf_mhz, 'noise_rms', noise_rms, ...
             'params', struct('SF', sf_mhz), 'peak_table', struct());
end

% The processor time of one call of action, s: of rounds of calls each,
% the least. Processor time rather than the clock's: another process on
% a shared machine slows the clock of a call far more than its work.
function seconds = per_call(action, calls, rounds)
  seconds = inf;
  for round = 1:rounds
    started = cputime();
    for call = 1:calls
      action();
    end
    seconds = min(seconds, (cputime() - started) / calls);
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
folder = tempname();
mkdir(folder);

%% A crowded spectrum of 200 lines, read from a file as another program
%% writes it: 32768 points at 500.13 MHz over 12 ppm about 5 ppm, lines
%% from 0.5 to 9.5 ppm, 0.5 to 2 Hz wide, their heights over two decades,
%% a noise of 1 per sample and channel. Of its peaks 5 % of the tallest or
%% more, 90 % found within 0.002 ppm or 1.5 points; the cost within 2000
%% FFTs of 65536 points, both in processor time, the FFT on one thread as
%% the fit runs (about 700 on this machine alone, as make bench prints,
%% but up to 1150 beside the other tests of ctest -j2 and another
%% process: the bound is that of a shared, loaded machine);
%% no line at the receiver filter's edge, however far from SF it lies (the
%% window is centred on 5 ppm, the filter with it). A pair of lines closer
%% than a tenth of their widths is one line that is no Lorentzian: the
%% fit may say so (velkora:poorFit), for a few lines at most.
randn('state', 11);
rand('state', 11);
n = 32768;
sf_mhz = 500.13;
sw_hz = 12 * sf_mhz;
centre_hz = 5 * sf_mhz;
offset_hz = ((0.5 + 9 * rand(200, 1)) * sf_mhz - centre_hz);
width_hz = 0.5 + 1.5 * rand(200, 1);
amplitude = 10 .^ (1 + 2 * rand(200, 1));
t = (0:n - 1)' / sw_hz;
fid = complex(randn(n, 1), randn(n, 1));
for j = 1:200
  fid = fid + amplitude(j) * exp((2i * pi * offset_hz(j) - pi * width_hz(j)) * t);
end
r = exp(-pi * width_hz / sw_hz);
table_ppm = (centre_hz + offset_hz) / sf_mhz;
table_height = amplitude .* (1 - r .^ n) ./ (1 - r);
tall = table_height >= 0.05 * max(table_height);
tolerance_ppm = max(0.002, 1.5 * sw_hz / n / sf_mhz);
x_hz = centre_hz + ((0:n - 1)' - n / 2) * (sw_hz / n);
file = fullfile(folder, 'crowded.jdx');
write_ntuples(file, flipud(x_hz), flipud(fftshift(fft(fid))), sf_mhz);
s = velkora_read_jcamp(file);
lastwarn('');
warning('off', 'velkora:poorFit');
L = velkora_lines(s);
warning('on', 'velkora:poorFit');
found = false(200, 1);
for j = 1:200
  found(j) = ~isempty(L) && min(abs([L.ppm] - table_ppm(j))) <= tolerance_ppm;
end
check(nnz(found & tall) >= 0.9 * nnz(tall), ...
      'crowded: %d of the %d peaks of 5 %% of the tallest or more found (%d of 200 in all)', ...
      nnz(found & tall), nnz(tall), nnz(found));
rough = isnan([L.offset_sd_hz]);
check(isempty(lastwarn()) && ~any([L.edge]) && nnz(rough) <= 4, ...
      'crowded: %d lines at the edge, %d without standard errors; warned %s', nnz([L.edge]), ...
      nnz(rough), lastwarn());
samples = complex(randn(65536, 1), randn(65536, 1));
% The FFT on one thread, as the fit runs: its processor time on two would
% hold their wait for each other.
threads = fftw('threads');
fftw('threads', 1);
fft_s = per_call(@() fft(samples), 100, 5);
fftw('threads', threads);
warning('off', 'velkora:poorFit');
lines_s = per_call(@() velkora_lines(s), 1, 3);
warning('on', 'velkora:poorFit');
printf('crowded: %d of 200 lines found (%d of the %d tallest), in %.0f FFTs of 65536 points (%.1f ms, an FFT %.3f ms)\n', ...
       nnz(found), nnz(found & tall), nnz(tall), lines_s / fft_s, 1000 * lines_s, 1000 * fft_s);
check(lines_s <= 2000 * fft_s, 'crowded: velkora_lines took %.0f FFTs of 65536 points', ...
      lines_s / fft_s);

%% Amounts and their standard errors over repeated noise: in a spectrum
%% of 40 lines (so crowded that it is fitted region by region), an
%% isolated strong line, an isolated weak one, and a pair 1.5 widths apart
%% of 3 to 1. Offset, width and integral (sw/2 times the amplitude) each
%% within 2 standard errors of the truth in about 95 % of the cases, the
%% errors neither too small nor inflated against the scatter.
n = 16384;
sw_hz = 5000;
f_hz = ((0:n - 1)' - n / 2) * (sw_hz / n);
rand('state', 5);
filler_hz = [linspace(-1900, -300, 18), linspace(700, 1900, 18)]' + 40 * rand(36, 1);
probe_hz = [0; 300; 450; 451.8];
probe_width = [1.0; 1.5; 1.2; 1.2];
probe_amplitude = [40; 4; 30; 10];
offset_hz = [probe_hz; filler_hz];
width_hz = [probe_width; 0.8 + rand(36, 1)];
amplitude = [probe_amplitude; 5 + 50 * rand(36, 1)];
clean = lorentzians(f_hz, sw_hz, n, offset_hz, width_hz, amplitude);
runs = 6;
z = NaN(runs, 4, 3);
for run = 1:runs
  randn('state', 100 + run);
  X = clean + sqrt(n) * complex(randn(n, 1), randn(n, 1));
  L = velkora_lines(read_like(f_hz, X, 500, sqrt(n)), 'MinSNR', 3);
  for j = 1:4
    [distance, i] = min(abs([L.offset_hz] - probe_hz(j)));
    if distance < 0.5 * probe_width(j)
      truths = [probe_hz(j), probe_width(j), probe_amplitude(j) * sw_hz / 2];
      values = [L(i).offset_hz, L(i).fwhm_hz, L(i).integral];
      errors = [L(i).offset_sd_hz, L(i).fwhm_sd_hz, L(i).integral_sd];
      z(run, j, :) = (values - truths) ./ errors;
    end
  end
end
names = {'offset', 'width', 'integral'};
for j = 1:4
  found = ~isnan(z(:, j, 1));
  check(all(found), 'amounts: the line at %g Hz found in %d of %d runs', probe_hz(j), ...
        nnz(found), runs);
end
for q = 1:3
  scores = z(:, :, q);
  scores = scores(~isnan(scores));
  within = mean(abs(scores) <= 2);
  spread = sqrt(mean(scores .^ 2));
  printf('amounts: %s within 2 standard errors in %.0f %% of %d cases, rms %.2f\n', names{q}, ...
         100 * within, numel(scores), spread);
  check(within >= 0.85 && spread > 0.5 && spread < 1.5, ...
        ['amounts: %s within 2 standard errors of the truth in %.0f %% of %d cases, ' ...
         'rms error %.2f standard errors'], names{q}, 100 * within, numel(scores), spread);
end

%% The compound fixture: another program's spectrum of three lines (a
%% whole-FID fit), its own peak table's peaks found. (What its truncation
%% leaves at the window's top end may be fitted as a line there, in the
%% filter's edge: that warning is not this check's.)
fixtures = fullfile(fileparts(mfilename('fullpath')), '..', 'data', 'jcamp');
s = velkora_read_jcamp(fullfile(fixtures, 'compound.jdx'));
warning('off', 'velkora:edgeLine');
L = velkora_lines(s);
warning('on', 'velkora:edgeLine');
points_ppm = 1.5 * abs(s.ppm(2) - s.ppm(1));
table = s.peak_table.position;
hit = arrayfun(@(p) ~isempty(L) && min(abs([L.ppm] - p)) <= max(0.002, points_ppm), table);
check(numel(table) == 3 && all(hit), 'compound.jdx: of its peaks at %s ppm found %s', ...
      mat2str(table', 4), mat2str(hit'));

rmdir(folder, 's');
finish_checks('region_lines');
