% velkora_plot on the simulated board and on processed spectra built by
% hand: what each panel spans (the FID's decay, every line of SNR 10 or
% more), overlays on one absolute axis, the small cases (noise alone, 1
% and 2 points), its refusals, and a file written in silence. No window is
% opened: the axes are found by their tags in invisible figures. Expected
% values are worked out by hand from the simulated sample.
%
%   octave-cli test_velkora_plot.m <module folder>
1;

% A fresh simulated sample, seeded and fast: the default one unless set here.
function simulate(varargin)
  simulate_sample('1e9', '2024', varargin{:});
end

function m = measure(varargin)
  m = velkora_measure(struct(varargin{:}), 'Quiet', true);
end

% Draws x into a fresh invisible figure and returns it.
function figure_handle = drawn(x)
  figure_handle = figure('Visible', 'off');
  velkora_plot(x);
end

function limits = limits_of(figure_handle, tag)
  limits = get(findobj(figure_handle, 'Tag', tag), 'XLim');
end

% Where each line drawn in the tagged axes peaks, in the axes' units.
function at = peaks_in(figure_handle, tag)
  curves = findobj(findobj(figure_handle, 'Tag', tag), 'Type', 'line');
  at = [];
  for k = 1:numel(curves)
    y = get(curves(k), 'YData');
    x = get(curves(k), 'XData');
    if numel(x) > 4
      [~, highest] = max(y);
      at(end + 1) = x(highest);
    end
  end
end

% Calls velkora_plot (into a hidden figure) and returns its error identifier.
function identifier = error_of(varargin)
  identifier = '';
  if isempty(get(0, 'Children'))
    figure('Visible', 'off');
  end
  try
    velkora_plot(varargin{:});
  catch err
    identifier = err.identifier;
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
module_folder = arguments{1};
addpath(module_folder);
% This process may show the toolkit's warning; a fresh one below may not.
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');

%% The FID panel spans the decay: until the envelope A*exp(-t/T2) falls to
%% twice the noise per channel, t = T2*ln(A/(2*noise)); 3 turns of a line
%% that turns 1 to 3 times meanwhile; the whole window for noise alone.
% One scan of 100000 counts (90 degree pulse), noise 1000: T2 2 ms gives
% 2*ln(50) = 7.82 ms (blocks of 16 points, 0.32 ms, and noise blur it).
spans = {'21.3:1:2', 1, [7.3 8.6], 'on resonance';
         '21.3002:1:2', 1, [14.9 15.1], '200 Hz: 1.6 turns in the decay, 3 turns = 15 ms';
         '21.305:1:2', 1, [7.3 8.6], '5 kHz: 39 turns in the decay';
         '21.3:1:2', 0, [327.6 327.7], 'noise alone (amplitude 0): the whole 327.66 ms'};
for k = 1:size(spans, 1)
  simulate('RESONANCE_MHZ', spans{k, 1});
  h = drawn(measure('num_scans', 1, 'amplitude', spans{k, 2}));
  limits = limits_of(h, 'fid');
  check(limits(1) == 0 && limits(2) >= spans{k, 3}(1) && limits(2) <= spans{k, 3}(2), ...
        'FID span, %s: %g to %g ms', spans{k, 4}, limits);
  close(h);
end

%% A receiver's flaws do not rule the FID panel. A probe ringing for 15 us
%% from 5e6 counts reads 1.3e6 at the first sample (20 us after the
%% pulse), 13 times the signal, and fades within 4 samples: the scale is
%% the signal's, 1.4 times its 100 (10^3 counts) at the top. A DC offset
%% of 25000 counts, 25 times the noise, outlasts the signal: the span is
%% still the decay of the line at 5 kHz (as above, 7.3 to 8.6 ms). The
%% baseline panel shows the real part's noise on both sides of zero.
simulate('RESONANCE_MHZ', '21.305:1:20', 'RINGDOWN', '5e6:15');
h = drawn(measure('num_scans', 1));
limits = get(findobj(h, 'Tag', 'fid'), 'YLim');
check(limits(2) / 1.4 > 95 && limits(2) / 1.4 < 105, 'a ringing probe: the FID''s top at %g', ...
      limits(2) / 1.4);
close(h);
simulate('RESONANCE_MHZ', '21.305:1:2', 'DC_COUNTS', '20000,-15000');
h = drawn(measure('num_scans', 1));
limits = limits_of(h, 'fid');
check(limits(2) >= 7.3 && limits(2) <= 8.6, 'a DC offset: the FID span to %g ms', limits(2));
baseline = findobj(h, 'Tag', 'baseline');
limits = get(baseline, 'YLim');
curve = findobj(baseline, 'Type', 'line');
check(limits(1) < 0 && limits(1) == -limits(2) && min(get(curve(1), 'YData')) < 0, ...
      'the baseline from %g to %g', limits);
close(h);

%% The scans of every run of a cycle, in the measurement's picture and in
%% its processed spectrum's: 4 runs of 2 scans are 8.
simulate();
cycled = velkora_measure(struct('num_scans', 2, 'num_points', 2048), 'Quiet', true, 'Cycle', 4);
for picture = {cycled, velkora_process(cycled)}
  h = drawn(picture{1});
  texts = get(findobj(h, 'Type', 'text'), 'String');
  check(any(~cellfun('isempty', strfind(texts, '8 scans'))) && ...
        ~any(~cellfun('isempty', strfind(texts, '2 scans'))), 'a cycle of 4 runs: %s', ...
        strjoin(texts(~cellfun('isempty', strfind(texts, 'scan')))', ' | '));
  close(h);
end

%% Every panel is there by its tag, and both channels lie over the magnitude.
simulate();
m = measure('num_scans', 2);
h = drawn(m);
for tag = {'fid', 'fid_whole', 'spectrum', 'spectrum_whole', 'baseline'}
  check(numel(findobj(h, 'Tag', tag{1})) == 1, 'no axes tagged %s', tag{1});
end
% Children are listed from the top down.
curves = findobj(findobj(h, 'Tag', 'fid'), 'Type', 'line');
layers = zeros(1, 3);
for k = 1:numel(curves)
  y = get(curves(k), 'YData')(:);
  same = @(expected) numel(y) == numel(expected) && max(abs(y - expected / 1e3)) < 1e-9;
  if same(abs(m.fid))
    layers(1) = k;
  elseif same(real(m.fid))
    layers(2) = k;
  elseif same(imag(m.fid))
    layers(3) = k;
  end
end
check(all(layers > 0) && layers(1) > max(layers(2:3)), ...
      'the channels are not both over the magnitude: layers %s (1 is the top)', mat2str(layers));
close(h);

%% The spectrum's zoom holds a line at 4 % of the tallest whose SNR is
%% high, and not one below SNR 10. 4 scans, noise 1000 per scan: the rms
%% noise of the spectrum is 1000*sqrt(4*16384) = 2.56e5; a line of T2 20 ms
%% at 50 kHz peaks at A*T2*SW = A*1000, so 0.04*1e5*4*1000 = 1.6e7: SNR
%% 1.6e7/(2*2.56e5) = 31; a 0.5 % line peaks at 2e6: SNR 3.9.
simulate('RESONANCE_MHZ', '21.305:1:20,21.297:0.04:20,21.285:0.005:20');
h = drawn(measure('num_scans', 4));
zoom = limits_of(h, 'spectrum');
check(zoom(1) < -3.05 && zoom(2) > 5.05, 'the 4 %% line at -3 kHz is out of the zoom %g to %g kHz', ...
      zoom);
check(zoom(1) > -15, 'the zoom %g to %g kHz reaches the line of SNR 3.9 at -15 kHz', zoom);
close(h);

%% Noise alone, and measurements of 1 and 2 points, draw without error.
simulate();
small = {measure('num_scans', 1, 'amplitude', 0), 'noise alone';
         measure('num_scans', 1, 'num_points', 1), '1 point';
         measure('num_scans', 1, 'num_points', 2), '2 points'};
for k = 1:size(small, 1)
  try
    h = drawn(small{k, 1});
    check(isequal(limits_of(h, 'spectrum_whole'), [-25 25]), '%s: whole spectrum %g to %g kHz', ...
          small{k, 2}, limits_of(h, 'spectrum_whole'));
    close(h);
  catch err
    note_failure('%s: %s', small{k, 2}, err.message);
  end
end
h = drawn(small{1, 1});
check(isequal(limits_of(h, 'spectrum'), [-25 25]), 'noise alone zoomed to %g to %g kHz', ...
      limits_of(h, 'spectrum'));
close(h);

%% Overlays: the same line, measured at two SF, peaks at one place on the
%% absolute axis (21.305 MHz), with a legend of each SF, scans and start.
simulate('RESONANCE_MHZ', '21.305:1:20');
first = measure('num_scans', 2);
second = measure('num_scans', 1, 'SF', 21.302);
second.started = '2026-01-02T03:04:05';
h = drawn({first, second});
at = peaks_in(h, 'spectrum');
bin_mhz = 50e-3 / 16384;
check(numel(at) == 2 && all(abs(at - 21.305) < bin_mhz), 'overlay peaks at %s MHz, not 21.305', ...
      mat2str(at, 10));
key = get(findobj(h, 'Tag', 'legend'), 'String');
check(iscell(key) && numel(key) == 2 && ~isempty(strfind(key{1}, '21.300000 MHz, 2 scans')) && ...
      ~isempty(strfind(key{2}, '21.302000 MHz, 1 scan, 2026-01-02T03:04:05')), 'legend: %s', ...
      strjoin(cellstr(key), ' | '));
limits = get(findobj(h, 'Tag', 'baseline'), 'YLim');
check(limits(1) < 0 && limits(1) == -limits(2), 'the overlay''s baseline from %g to %g', limits);
close(h);

%% Processed spectra: absorption against ppm, decreasing to the right, Hz
%% above; overlaid on ppm. Built by hand on a grid of 10 Hz: a Lorentzian
%% absorption line at 21301000 Hz, measured at SF 21.3 and 50 Hz above; a
%% reference of 0 ppm at 21300978.699 Hz and sf_mhz 21.301 put the line at
%% 1 ppm: ppm = (SF*1e6 + f_hz - 21300978.699)/21.301 for either SF.
f_hz = ((0:1023)' - 512) * 10;
spectra = {};
for sf = [21.3 21.30005]
  line_hz = 21301000 - sf * 1e6;
  s = struct('f_hz', f_hz, 'ppm', (sf * 1e6 + f_hz - 21300978.699) / 21.301, ...
             'spectrum', 1e4 ./ (1 + 1i * (f_hz - line_hz) / 5), ...
             'phase0_deg', 0, 'phase1_deg', 0, 'lb_hz', 0, 'sf_mhz', 21.301, ...
             'noise_rms', 2, 'params', struct('num_scans', 8, 'SF', sf), ...
             'started', '2026-01-02T03:04:05', 'driver', 'velkora-sim 1.0');
  spectra{end + 1} = s;
end
h = drawn(spectra{1});
spectrum_axes = findobj(h, 'Tag', 'spectrum');
zoom = get(spectrum_axes, 'XLim');
hz = get(findobj(h, 'Tag', 'spectrum_hz'), 'XLim');
% At SF 21.3, ppm p lies at f_hz = 978.699 + 21.301*p.
check(strcmp(get(spectrum_axes, 'XDir'), 'reverse') && zoom(1) < 1 && zoom(2) > 1, ...
      'processed: ppm %g to %g, direction %s', zoom, get(spectrum_axes, 'XDir'));
check(all(abs(hz - (978.699 + 21.301 * zoom)) < 1e-6), 'Hz axis %g to %g for ppm %g to %g', hz, zoom);
check(abs(peaks_in(h, 'spectrum') - 1) < 1e-6, 'processed line at %g ppm', ...
      peaks_in(h, 'spectrum'));
close(h);
h = drawn(spectra);
at = peaks_in(h, 'spectrum');
check(numel(at) == 2 && all(abs(at - 1) < 1e-6) && ...
      strcmp(get(findobj(h, 'Tag', 'spectrum'), 'XDir'), 'reverse'), ...
      'processed overlay peaks at %s ppm', mat2str(at, 8));
close(h);

%% A processed spectrum's strongest line is placed by the fit, not at a
%% bin: the default line, 5000 Hz above SF, with the 5000 Hz put at
%% 4.70 ppm, zero-filled to 65536 points of 0.763 Hz, whose highest bin
%% lies 0.305 Hz (0.0143 ppm) off. The title and the summary say 4.70 within
%% 0.002 ppm (0.04 Hz).
simulate();
s = velkora_process(measure(), 'ZeroFill', 65536, 'Reference', [5000 4.70]);
h = drawn(s);
heading = get(get(findobj(h, 'Tag', 'spectrum_hz'), 'Title'), 'String');
shown = regexp(heading, 'strongest ([\d.]+) ppm', 'tokens', 'once');
rows_shown = get(findobj(h, 'Type', 'text'), 'String');
rows_shown = strjoin(cellfun(@(row) strjoin(cellstr(row), ' '), cellstr(rows_shown), ...
                             'UniformOutput', false), ' ');
listed = regexp(rows_shown, 'strongest line ([\d.]+) ppm \(([+-][\d.]+) Hz\)', 'tokens', 'once');
check(numel(shown) == 1 && abs(str2double(shown{1}) - 4.70) < 0.002 && numel(listed) == 2 && ...
      abs(str2double(listed{1}) - 4.70) < 0.002 && abs(str2double(listed{2}) - 5000) < 0.04, ...
      'strongest line: title "%s", summary "%s"', heading, rows_shown);
close(h);

%% Refusals: velkora:badParameter before anything is drawn, for every
%% input in a table and for 300 random corruptions of a good measurement.
simulate();
good = measure('num_scans', 1, 'num_points', 256);
shortened = good;
shortened.fid = good.fid(1:10);
transposed = good;
transposed.t = good.t';
bad = {{42}, {struct()}, {{}}, {good, 7}, {good, ''}, {good, ['a.png'; 'b.png']}, ...
       {good, {'a.png'}}, {[good good]}, {shortened}, {transposed}, {{good, spectra{1}}}, ...
       {{good, 42}}, {setfield(good, 'started', 5)}, {setfield(good, 'scans', [1 2])}, ...
       {setfield(good, 'params', struct('SF', NaN))}, {setfield(spectra{1}, 'ppm', 'x')}, ...
       {setfield(spectra{1}, 'noise_rms', -1)}, {setfield(spectra{1}, 'sf_mhz', 0)}};
for k = 1:numel(bad)
  identifier = error_of(bad{k}{:});
  check(strcmp(identifier, 'velkora:badParameter'), 'bad call %d: %s', k, identifier);
end
rand('seed', 7);
fields = {'t', 'fid', 'f_hz', 'spectrum', 'sw_khz', 'params', 'scans', 'started', 'driver'};
corruptions = {@(v) [], @(v) 'text', @(v) {v}, @(v) v(1:end - 1), @(v) [v v], @(v) v * NaN, ...
               @(v) v * Inf, @(v) v + 1i, @(v) -abs(v), @(v) true, @(v) int8(1), @(v) struct()};
odd = {};
for k = 1:300
  corrupted = good;
  field = fields{ceil(rand() * numel(fields))};
  corruption = corruptions{ceil(rand() * numel(corruptions))};
  if ~isfield(corrupted, field)
    corrupted.(field) = 1;
  end
  try
    corrupted.(field) = corruption(corrupted.(field));
  catch
    corrupted.(field) = 'text';  % a corruption that does not apply to this field
  end
  identifier = error_of(corrupted);
  % Some corruptions leave a measurement that is still good (a negative
  % time axis, a complex SNR-free field): drawing it is right too.
  if ~any(strcmp(identifier, {'', 'velkora:badParameter'}))
    odd{end + 1} = sprintf('%s by %s: %s', field, func2str(corruption), identifier);
  end
end
close('all');
check(isempty(odd), 'corrupted measurements raised other errors:\n  %s', strjoin(unique(odd), '\n  '));

%% A file: 1300 by 900 pixels; asked for, the hidden figure is kept with its tags.
png = [tempname() '.png'];
velkora_plot(good, png);
bytes = fread(fopen(png), 24, 'uint8=>double')';
fclose('all');
width = bytes(17:20) * 256 .^ (3:-1:0)';
height = bytes(21:24) * 256 .^ (3:-1:0)';
check(isequal(bytes(2:4), double('PNG')) && width == 1300 && height == 900, ...
      'the file is not a 1300 by 900 PNG: %d by %d', width, height);
check(isempty(get(0, 'Children')), 'writing a file left a figure open');
h = velkora_plot(good, png);
check(ishghandle(h) && strcmp(get(h, 'Visible'), 'off') && ...
      numel(findobj(h, 'Tag', 'spectrum')) == 1, 'the figure asked for is not kept');
close(h);
delete(png);

%% Writing a file in a fresh Octave without a display prints nothing,
%% though the same Octave warns at length when it draws a first figure of
%% its own: the warning is silenced, not merely missing here.
octave = sprintf('"%s" --norc --quiet --no-history --no-window-system', ...
                 fullfile(OCTAVE_HOME(), 'bin', 'octave-cli'));
setup = sprintf(['addpath(''%s''); setenv(''VELKORA_SIM_SPEEDUP'', ''1e9''); ' ...
                 'm = velkora_measure(struct(''num_points'', 1024, ''num_scans'', 1), ''Quiet'', true); '], ...
                module_folder);
png = [tempname() '.png'];
[~, control] = system(sprintf('%s --eval "%s figure(''Visible'', ''off''); plot(1:3);" 2>&1', ...
                              octave, setup));
[status, printed] = system(sprintf(['%s --eval "%s velkora_plot(m, ''%s''); ' ...
                                    'disp(warning(''query'', ''Octave:gnuplot-graphics'').state)" 2>&1'], ...
                                   octave, setup, png));
check(~isempty(strfind(control, 'gnuplot graphics toolkit is discouraged')), ...
      'no warning without velkora_plot, so its silence proves nothing: %s', control);
check(status == 0 && strcmp(printed, sprintf('on\n')) && exist(png, 'file'), ...
      'velkora_plot printed (status %d): "%s"', status, printed);
if exist(png, 'file')
  delete(png);
end

finish_checks('velkora_plot');
