% A whole measurement on the simulated board, as a user runs it in Octave:
% start the experiment, follow it until every scan is done, fetch the data
% and plot the signal and its spectrum to a PNG file.
%
%   octave-cli examples/measurement.m [output folder]
%
% The commands come from dist/octave ("make octave"). With the real board
% the same script runs unchanged; only the setenv lines are for the
% simulated one.

here = fileparts(mfilename('fullpath'));
addpath(fullfile(fileparts(here), 'dist', 'octave'));
arguments = argv();
output_folder = fullfile(pwd, 'build', 'demo');
if ~isempty(arguments)
  output_folder = make_absolute_filename(arguments{1});
end

% The simulated board keeps real time; 2000 times faster the 8 scans of
% 0.43 s each take under 2 ms. Its sample: three lines 5, 4.2 and 5.6 kHz
% above SF, of different heights and decays, and a T1 of 300 ms, so that
% the 0.43 s between pulses leaves z three quarters recovered. A variable
% already set is kept.
sample = {'VELKORA_SIM_SPEEDUP', '2000';
          'VELKORA_SIM_RESONANCE_MHZ', '21.305:1:60,21.3042:0.6:40,21.3056:0.35:90';
          'VELKORA_SIM_T1_MS', '300'};
for k = 1:rows(sample)
  if isempty(getenv(sample{k, 1}))
    setenv(sample{k, 1}, sample{k, 2});
  end
  printf('%s=%s\n', sample{k, 1}, getenv(sample{k, 1}));
end

num_points = 16384;
num_scans = 8;
report = evalc(['ExciteAcquire(num_points, 21.3, 50, 10, 20, 0.1, num_scans, 0, 0, 75, 1, ' ...
                '''hard'')']);
printf('%s', report);
width = regexp(report, 'Actual SW used is ([-\d.]+) kHz', 'tokens', 'once');
if isempty(width)
  error('measurement: the board was not programmed (see the report above)');
end
sw_khz = str2double(width{1});

% Follow the board: bit 0 of the status word is set once it has stopped.
max_wait_s = 5;
started = tic;
last_scans = -1;
while true
  [status, scans] = BoardState;
  if scans ~= last_scans
    printf('  %d of %d scans done (status word %d)\n', scans, num_scans, status);
    last_scans = scans;
  end
  if scans >= num_scans || bitand(status, 1)
    break;
  end
  if toc(started) > max_wait_s
    printf('  the board has not finished after %d s: halting it and taking what it holds\n', ...
           max_wait_s);
    HaltBoard;
    break;
  end
  pause(0.02);
end

[first, second] = FetchSamples;
fid = double(first(1:num_points)) + 1i * double(second(1:num_points));
time_ms = (0:num_points - 1)' / sw_khz;
% Scaled by the number of points: a steady signal of amplitude A gives a
% peak of height A.
spectrum = abs(fftshift(fft(fid))) / num_points;
offset_khz = ((0:num_points - 1)' - floor(num_points / 2)) * sw_khz / num_points;
[peak, at] = max(spectrum);
% The lines: local maxima well above the noise and above a tenth of the
% highest peak.
level = max(peak / 10, 10 * median(spectrum));
is_maximum = [false; spectrum(2:end - 1) > spectrum(1:end - 2) & ...
                     spectrum(2:end - 1) >= spectrum(3:end); false];
for k = find(is_maximum & spectrum >= level)'
  printf('line at %+.3f kHz from SF, magnitude %.4g\n', offset_khz(k), spectrum(k));
end
if peak == 0
  printf('the board returned no signal\n');
end

% What a user zooms to: the first few milliseconds of the FID, where each
% turn of the signal shows and its magnitude traces the decay, and the
% spectrum around its lines, a few hundred Hz each side. The whole views
% stay beside them, small. The FID's zoom: about 20 turns of the highest
% peak, in whole milliseconds.
zoom_ms = min(time_ms(end), max(1, round(20 / max(abs(offset_khz(at)), 0.01))));
zoom_khz = offset_khz([1 end])';
if peak > 0
  % The lines: every point well above the noise and above a tenth of the
  % highest peak (a magnitude line falls to a tenth ten half-widths out).
  on_lines = find(spectrum >= level);
  margin_khz = 0.3;
  zoom_khz = [max(offset_khz(on_lines(1)) - margin_khz, offset_khz(1)), ...
              min(offset_khz(on_lines(end)) + margin_khz, offset_khz(end))];
end
% In thousands, so that the tick labels leave room for the axis labels.
signal = fid / 1e3;
spectrum_k = spectrum / 1e3;

% Tick marks at round values, at most five, for the small panels.
function ticks = few_ticks(limits)
  step = 10 ^ floor(log10(max(abs(limits))));
  if diff(limits) / step > 4
    step = 2 * step;
  end
  ticks = step * (ceil(limits(1) / step):floor(limits(2) / step));
end

% Drawn off-screen: gnuplot needs no display.
if any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end
figure('visible', 'off');
% Two rows, each a large zoomed panel and the whole view small beside it.
large = [0.12 0.55];
small = [0.78 0.19];
upper = 0.6;
lower = 0.1;
height = 0.32;
axes('position', [large(1) upper large(2) height]);
drawn = plot(time_ms, real(signal), time_ms, imag(signal), time_ms, abs(signal), 'k');
% Headroom above the signal for a key in the lines' colours.
top = max([abs(signal); 1e-3]);
axis([0 zoom_ms -1.1 * top 1.5 * top]);
key = {'real (first channel)', 'imaginary (second)', 'magnitude'};
key_at = [0.02 0.39 0.77];
for k = 1:3
  text(key_at(k) * zoom_ms, 1.3 * top, key{k}, 'color', get(drawn(k), 'color'));
end
xlabel('time (ms)');
ylabel('signal (10^3 counts)');
title(sprintf('FID: sum of %d scans, first %g ms', scans, zoom_ms));
axes('position', [small(1) upper small(2) height]);
plot(time_ms, abs(signal), 'k');
xlim([0 time_ms(end)]);
set(gca, 'xtick', few_ticks([0 time_ms(end)]));
xlabel('time (ms)');
title('whole window');

axes('position', [large(1) lower large(2) height]);
plot(offset_khz, spectrum_k);
xlim(zoom_khz);
xlabel('frequency offset from SF (kHz)');
ylabel('magnitude (10^3 counts)');
title(sprintf('spectrum around the lines, %g kHz spectral width', sw_khz));
axes('position', [small(1) lower small(2) height]);
plot(offset_khz, spectrum_k);
xlim(offset_khz([1 end]));
set(gca, 'xtick', few_ticks(offset_khz([1 end])));
xlabel('offset (kHz)');
title('whole spectrum');

if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
png = fullfile(output_folder, 'measurement.png');
print('-dpng', '-S1300,900', png);
printf('plot written to %s\n', png);
