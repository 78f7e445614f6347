% velkora_plot's pictures of arrays and of nutation and T1 results, and
% what a user does with a picture afterwards: the current axes, the Hz
% axis that follows the ppm axis, the file format by extension (read back
% by Ghostscript and Octave's imread), overlays per scan, and a figure of
% the default size in which nothing is cut off. Expected values are worked
% out by hand from the simulated sample's settings.
%
%   octave-cli test_velkora_pictures.m <module folder>
1;

function simulate(varargin)
  simulate_sample('1e9', '2024', varargin{:});
end

% A hidden figure of MATLAB's default size, 560 by 420 pixels.
function figure_handle = default_figure()
  figure_handle = figure('Visible', 'off', 'Position', [300 200 560 420]);
end

function heading = title_of(figure_handle, tag)
  heading = get(get(findobj(figure_handle, 'Tag', tag), 'Title'), 'String');
end

% The value and its error that a title gives as 'NAME value +- error'.
function [value, sd] = titled_value(heading, name)
  found = regexp(heading, [name ' ([\d.]+) \+- ([\d.]+)'], 'tokens', 'once');
  value = NaN;
  sd = NaN;
  if numel(found) == 2
    value = str2double(found{1});
    sd = str2double(found{2});
  end
end

% What is cut off in a figure: axes whose labels reach past its edges,
% and rows of text past the box they are given (an invisible axes of
% limits 0 to 1), in parts of the figure.
function cut = cut_off(figure_handle)
  cut = {};
  for ax = findobj(figure_handle, 'Type', 'axes')'
    box = get(ax, 'Position');
    if strcmp(get(ax, 'Visible'), 'on')
      inset = get(ax, 'TightInset');
      outer = [box(1:2) - inset(1:2), box(1:2) + box(3:4) + inset(3:4)];
      if any(outer < -1e-3) || any(outer > 1 + 1e-3)
        cut{end + 1} = sprintf('axes %s reach %s', get(ax, 'Tag'), mat2str(outer, 3));
      end
    else
      for t = findobj(ax, 'Type', 'text')'
        extent = get(t, 'Extent');
        right = box(1) + box(3) * (extent(1) + extent(3));
        bottom = box(2) + box(4) * extent(2);
        if right > 1 + 1e-3 || bottom < -1e-3
          cut{end + 1} = sprintf('text "%s" reaches %.3g, %.3g', get(t, 'String'), right, bottom);
        end
      end
    end
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
command_line = argv();
addpath(command_line{1});
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');
folder = tempname();
mkdir(folder);

%% An array over the pulse time on resonance (a 90 degree pulse of 10 us,
%% 100000 counts a scan): three spectra stacked, labelled 5, 10 and 15,
%% the amplitudes 70.7, 100 and 70.7 (10^3 counts) against the pulse.
simulate();
p = struct('SF', 21.305, 'num_scans', 1, 'num_points', 4096);
a = velkora_array(p, 'pulse_time', [5 10 15], 'Quiet', true);
h = default_figure();
velkora_plot(a);
stacked = findobj(findobj(h, 'Tag', 'spectrum'), 'Type', 'line');
points = findobj(findobj(h, 'Tag', 'amplitude'), '-property', 'YData');
heights = [];
for k = 1:numel(points)
  y = get(points(k), 'YData');
  if numel(y) == 3
    heights = y(:)';
  end
end
check(numel(stacked) == 3 && isequal(cellstr(get(findobj(h, 'Tag', 'spectrum'), 'YTickLabel'))', ...
                                     {'5', '10', '15'}), 'the stacked spectra: %d, labelled %s', ...
      numel(stacked), strjoin(cellstr(get(findobj(h, 'Tag', 'spectrum'), 'YTickLabel'))', ' '));
check(numel(heights) == 3 && all(abs(heights - [70.71 100 70.71]) < 0.5), ...
      'the amplitudes drawn: %s', mat2str(heights, 4));
check(numel(findobj(h, 'Tag', 'offset')) == 1, 'no panel of the line''s offset');
close(h);

%% A nutation result (90 degree pulse 7.6 us) and a T1 result (T1 150 ms,
%% T2 5 ms: the signal gone long before the next pulse):
%% points with their errors, the fit, and in the title the result with its
%% standard error, the truth within 3 of them. A result without a fit is
%% drawn too, saying so.
simulate('B1_90_US', '7.6', 'T1_MS', '150', 'RESONANCE_MHZ', '21.305:1:5');
nutation = velkora_nutation(p, 1:2:31, 'Quiet', true);
recovery = velkora_t1(struct('SF', 21.305, 'pulse_time', 7.6, 'num_points', 2048, 'num_scans', 4), ...
                      [0 0.01 0.03 0.06 0.1 0.2 0.4], 'Quiet', true);
results = {nutation, 'nutation', '90 degree pulse', 7.6, 'us';
           recovery, 'T1', 'T1', 150, 'ms'};
for k = 1:size(results, 1)
  [r, tag, name, truth, unit] = results{k, :};
  h = default_figure();
  velkora_plot(r);
  [value, sd] = titled_value(title_of(h, tag), name);
  curves = findobj(findobj(h, 'Tag', tag), 'Type', 'line');
  check(abs(value - truth) < 3 * sd && sd > 0 && numel(curves) >= 2, ...
        '%s: title "%s", truth %g %s; %d curves', tag, title_of(h, tag), truth, unit, ...
        numel(curves));
  close(h);
end
%% On a probe whose B1 is spread over the sample (10 %), the curve drawn
%% is the one fitted: it passes through every measured point within 5 of
%% its standard errors.
simulate('B1_90_US', '7.6', 'B1_SPREAD', '0.1', 'RESONANCE_MHZ', '21.305:1:5');
spread = velkora_nutation(p, 1:2:31, 'Quiet', true);
h = default_figure();
velkora_plot(spread);
curves = findobj(findobj(h, 'Tag', 'nutation'), 'Type', 'line');
drawn = [];
for k = 1:numel(curves)
  if numel(get(curves(k), 'XData')) == 600  % the fitted curve's
    drawn = interp1(get(curves(k), 'XData'), get(curves(k), 'YData'), spread.pulse_time_us);
  end
end
misses = abs(drawn(:) - spread.signal / 1e3) ./ (spread.signal_sd / 1e3);
check(spread.b1_spread > 0.05 && max(misses) < 5, ['a spread B1 (%.3f): the curve drawn ' ...
      'misses the points by up to %.3g standard errors'], spread.b1_spread, max(misses));
close(h);
unfitted = recovery;
unfitted.T1_s = NaN;
unfitted.T1_sd_s = NaN;
h = default_figure();
velkora_plot(unfitted);
check(~isempty(strfind(title_of(h, 'T1'), 'no T1')), 'without a fit: "%s"', title_of(h, 'T1'));
close(h);

%% After velkora_plot the current axes are the main picture's, so that
%% xlim, title and hold on go there; at the default size nothing is cut
%% off. A processed spectrum built by hand on a grid of 10 Hz at SF 21.3,
%% a line at 1 ppm (1000 Hz above 21.3 MHz, 0 ppm at 21300978.699 Hz).
simulate();
m = velkora_measure(struct('num_scans', 2), 'Quiet', true);
f_hz = ((0:1023)' - 512) * 10;
s = struct('f_hz', f_hz, 'ppm', (21.3e6 + f_hz - 21300978.699) / 21.301, ...
           'spectrum', 1e4 ./ (1 + 1i * (f_hz - 1000) / 5), 'phase0_deg', 0, 'phase1_deg', 0, ...
           'lb_hz', 0, 'sf_mhz', 21.301, 'noise_rms', 2, ...
           'params', struct('num_scans', 8, 'SF', 21.3), 'started', '2026-01-02T03:04:05', ...
           'driver', 'velkora-sim 1.0');
pictures = {m, 'spectrum', 'a measurement';
            s, 'spectrum', 'a processed spectrum';
            {m, velkora_measure(struct('num_scans', 1, 'SF', 21.302), 'Quiet', true)}, ...
              'spectrum', 'an overlay';
            a, 'spectrum', 'an array';
            nutation, 'nutation', 'a nutation result';
            recovery, 'T1', 'a T1 result'};
for k = 1:size(pictures, 1)
  h = default_figure();
  velkora_plot(pictures{k, 1});
  check(strcmp(get(gca, 'Tag'), pictures{k, 2}), '%s: the current axes are %s', pictures{k, 3}, ...
        get(gca, 'Tag'));
  cut = cut_off(h);
  check(isempty(cut), '%s at the default size: %s', pictures{k, 3}, strjoin(cut, '; '));
  close(h);
end

%% The Hz axis follows the ppm axis: ppm p lies at 978.699 + 21.301*p Hz
%% from SF, after xlim and after set alike.
h = default_figure();
velkora_plot(s);
hz = findobj(h, 'Tag', 'spectrum_hz');
xlim([0.5 1.5]);
after_xlim = get(hz, 'XLim');
set(findobj(h, 'Tag', 'spectrum'), 'XLim', [-2 3]);
after_set = get(hz, 'XLim');
check(max(abs(after_xlim - (978.699 + 21.301 * [0.5 1.5]))) < 1e-6 && ...
      max(abs(after_set - (978.699 + 21.301 * [-2 3]))) < 1e-6, ...
      'the Hz axis at %s and %s', mat2str(after_xlim, 8), mat2str(after_set, 8));
close(h);

%% Per scan: one sample measured with 8 scans and with 2 at one SF
%% stands equally high once each is divided by its scans, 4 times apart
%% otherwise.
simulate();
eight = velkora_measure(struct('num_scans', 8), 'Quiet', true);
two = velkora_measure(struct('num_scans', 2), 'Quiet', true);
for per_scan = [false true]
  h = default_figure();
  velkora_plot({eight, two}, 'PerScan', per_scan);
  curves = findobj(findobj(h, 'Tag', 'spectrum'), 'Type', 'line');
  tops = sort(cellfun(@(y) max(y), get(curves, 'YData')), 'descend');
  expected = 1 + 3 * ~per_scan;
  check(numel(tops) == 2 && abs(tops(1) / tops(2) - expected) < 0.05 * expected, ...
        'PerScan %d: the tops %s', per_scan, mat2str(tops, 4));
  close(h);
end

%% The format follows the extension, in any case: a PNG Octave's imread
%% reads as 1300 by 900, a PDF Ghostscript reads, an SVG whole; any other
%% extension is refused before anything is drawn or written.
small = velkora_measure(struct('num_scans', 1, 'num_points', 256), 'Quiet', true);
png = fullfile(folder, 'picture.PNG');
velkora_plot(small, png);
check(isequal(size(imread(png)), [900 1300 3]), 'the PNG is %s', mat2str(size(imread(png))));
pdf = fullfile(folder, 'picture.pdf');
velkora_plot(small, pdf);
[status, said] = system(sprintf('gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE -sFile=''%s'' -c "File (r) file runpdfbegin pdfpagecount = quit"', pdf));
check(status == 0 && str2double(said) == 1, 'Ghostscript reads the PDF: %d "%s"', status, said);
svg = fullfile(folder, 'picture.svg');
velkora_plot(small, svg);
text = fileread(svg);
check(strncmp(text, '<?xml', 5) && ~isempty(strfind(text, '<svg')) && ...
      ~isempty(regexp(text, '</svg>\s*$', 'once')), 'the SVG is not whole');
h = default_figure();
plot(1:3);
before = get(h, 'Children');
for name = {'picture.jpg', 'picture', 'picture.png.txt'}
  identifier = error_identifier(@() velkora_plot(small, fullfile(folder, name{1})));
  check(strcmp(identifier, 'velkora:badParameter') && ~exist(fullfile(folder, name{1}), 'file'), ...
        '%s: %s', name{1}, identifier);
end
check(isequal(get(h, 'Children'), before), 'a refused call drew');
close(h);

%% Refusals: a result whose points are not as long as their errors,
%% PerScan of one measurement, a bad PerScan.
bad_result = nutation;
bad_result.signal_sd = bad_result.signal_sd(1:3);
bad = {{bad_result}, 'a nutation result of uneven columns';
       {small, 'PerScan', true}, 'PerScan of one measurement';
       {{small, small}, 'PerScan', 2}, 'PerScan 2'};
h = default_figure();
for k = 1:size(bad, 1)
  identifier = error_identifier(@() velkora_plot(bad{k, 1}{:}));
  check(strcmp(identifier, 'velkora:badParameter'), '%s: %s', bad{k, 2}, identifier);
end
close(h);

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('velkora_plot pictures');
