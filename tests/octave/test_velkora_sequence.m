% The functions over RunSequence on the simulated board: velkora_sequence
% against velkora_measure, the refusals before the board, the guard of a
% started run, and T1 by inversion recovery and T2 by Hahn echoes over
% seeded noise against the truths set in VELKORA_SIM_ variables.
%
%   octave-cli test_velkora_sequence.m <module folder>
1;

function simulate(varargin)
  simulate_sample('1e6', '7', varargin{:});
end

% Calls call() and returns its result and the warnings it gave, known by
% their text (Octave prints no identifier).
function [result, warned] = run_capturing(call)
  known = {'velkora:weakLine', 'stands above the noise';
           'velkora:weakLine', 'no run holds a line';
           'velkora:notRecovered', 'had not recovered between runs';
           'velkora:noRecovery', 'show no recovery to fit';
           'velkora:noDecay', 'show no decay to fit';
           'velkora:poorFit', 'scatter about the fit'};
  lastwarn('', '');
  text = evalc('result = call();');
  warned = unique(known(cellfun(@(phrase) ~isempty(strfind(text, phrase)), known(:, 2)), 1))';
  [~, last] = lastwarn();
  if ~isempty(last) && ~any(strcmp(last, warned))
    warned{end + 1} = ['unknown ' last];
  end
end

function text = names(warned)
  text = ['{' strjoin(warned, ', ') '}'];
end

% The largest relative error of repeated estimates x of a truth, how many
% lie within 2 of their standard errors sd, and the mean standard error
% over the scatter of the estimates.
function [worst, covered, ratio] = spread(x, sd, truth)
  worst = max(abs(x / truth - 1));
  covered = sum(abs(x - truth) < 2 * sd);
  ratio = mean(sd) / std(x);
end

function settings = receiver_flaws()
  settings = {'RX_PHASE_DEG', '35', 'DC_COUNTS', '400,-250', 'IQ_IMBALANCE', '1.04,3', ...
              'RINGDOWN', '5e5:15'};
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);
flaws = receiver_flaws();

%% The one-pulse table is velkora_measure's experiment: without noise (a
%% run's noise is its own) the same FID to the last bit, hard and sinc,
%% with a phase cycle too; the same fields and params, plus the table.
p = struct('num_points', 2048, 'num_scans', 2);
for c = {'hard', 1, 2, 10; 'sinc', 2, 1, 56}'
  [shape, code, cycle, pulse_us] = c{:};
  simulate('NOISE', '0', flaws{:});
  measured = velkora_measure(setfield(setfield(p, 'shape', shape), 'pulse_time', pulse_us), ...
                             'Quiet', true, 'Cycle', cycle, 'Note', 'same');
  simulate('NOISE', '0', flaws{:});
  events = [code pulse_us 0; 0 20 0; 3 0 0];
  sequence = velkora_sequence(p, events, 'Quiet', true, 'Cycle', cycle, 'Note', 'same');
  check(isequal(sequence.fid, measured.fid) && isequal(sequence.params, measured.params) && ...
        isequal(sequence.events, events) && sequence.scans == 2 * cycle && ...
        isequal(setdiff(fieldnames(sequence), fieldnames(measured)), {'events'}) && ...
        isempty(setdiff(fieldnames(measured), fieldnames(sequence))) && ...
        strcmp(sequence.note, 'same') && sequence.cycle == cycle, ...
        '%s pulse, cycle %d: the sequence''s measurement differs from velkora_measure''s', ...
        shape, cycle);
end

%% A longer table: params take the last pulse and the wait before the
%% window, and the report lists every event.
simulate();
events = [1 20 0; 0 50000 0; 2 56 0; 0 35 0; 3 0 0];
[m, warned] = run_capturing(@() velkora_sequence(struct('num_points', 256, 'num_scans', 1), events));
check(m.params.pulse_time == 56 && strcmp(m.params.shape, 'sinc') && m.params.trans_time == 35 && ...
      ~isempty(strfind(m.report, 'event 3=    sinc pulse 56.000000 us')) && isempty(warned), ...
      'a longer table: params %g us %s %g us, warnings %s', m.params.pulse_time, ...
      m.params.shape, m.params.trans_time, names(warned));

%% Refusals before the board: the identifier, what the message names, and
%% no driver call at all.
usual = struct('num_points', 1024, 'num_scans', 1);
one_pulse = [1 10 0; 0 20 0; 3 0 0];
refusals = {
  @() velkora_sequence(struct('pulse_time', 10), one_pulse), 'velkora:badParameter', 'p.pulse_time'
  @() velkora_sequence(usual, [1 10 0; 0 NaN 0; 3 0 0]), 'velkora:badEvents', 'row 2: the duration is NaN'
  @() velkora_sequence(usual, [1 10 0; 3 0 0; 0 20 0]), 'velkora:badEvents', 'row 2: the acquisition window must be the last'
  @() velkora_sequence(usual, [1 10 90; 0 20 0; 3 0 0]), 'velkora:badEvents', 'row 1: the third column'
  @() velkora_sequence(usual, {1 10 0}), 'velkora:badEvents', 'numeric matrix'
  @() velkora_sequence(usual, one_pulse, 'Cycle', 3), 'velkora:badParameter', 'Cycle'
  @() velkora_sequence(struct('num_points', 0), one_pulse), 'velkora:badParameter', 'num_points'
  @() velkora_sequence(usual, [1 1e300 0; 0 20 0; 3 0 0]), 'velkora:badParameter', 'more than a day'
  @() velkora_sequence(usual), 'velkora:badParameter', 'needs p and a table'
  @() velkora_inversion_recovery(usual, [0.01 0.1]), 'velkora:badParameter', 'three or more'
  @() velkora_inversion_recovery(usual, [0 0.01 0.1]), 'velkora:badParameter', 'recovery time 0 s'
  @() velkora_inversion_recovery(setfield(usual, 'pulse_time', 0.03), [0.01 0.1 0.2]), 'velkora:badParameter', 'pulse_time'
  @() velkora_echo(usual, [0.01 0.02 NaN]), 'velkora:badParameter', 'three or more'
  @() velkora_echo(usual, [60e-6 0.02 0.03]), 'velkora:badParameter', 'echo time 6e-05 s leaves no trans_time'
  @() velkora_echo(usual, [0.01 0.02 0.03], 'Wait', -1), 'velkora:badParameter', 'Wait'
  @() velkora_echo(struct('num_points', 8, 'trans_time', 200), [430e-6 0.02 0.03]), 'velkora:badParameter', 'ends within 5 trans_time'
};
for k = 1:rows(refusals)
  [call, identifier, fragment] = refusals{k, :};
  simulate();
  err = struct('identifier', '', 'message', '');
  try
    call();
  catch err
  end
  calls = journal_calls();
  check(strcmp(err.identifier, identifier) && ~isempty(strfind(err.message, fragment)) && ...
        isempty(calls), 'refusal %d: %s "%s", journal %s', k, err.identifier, err.message, ...
        strjoin(calls, ' '));
end

%% A Ctrl-C once RunSequence has started the board stops it: here the
%% command starts it and then fails, as a Ctrl-C there would.
shadow = tempname();
mkdir(shadow);
fid = fopen(fullfile(shadow, 'RunSequence.m'), 'w');
fprintf(fid, ['function RunSequence(varargin)\n' ...
              '  here = fileparts(mfilename(''fullpath''));\n  rmpath(here);\n' ...
              '  feval(''RunSequence'', varargin{:});\n  addpath(here);\n' ...
              '  error(''test:interrupt'', ''interrupted'');\nend\n']);
fclose(fid);
addpath(shadow);
simulate();
identifier = error_identifier(@() velkora_sequence(usual, one_pulse, 'Quiet', true));
rmpath(shadow);
confirm_recursive_rmdir(false);
rmdir(shadow, 's');
calls = journal_calls();
started = find(strcmp(calls, 'kx_start'));
stopped = find(strcmp(calls, 'kx_stop'));
status = BoardState;
check(strcmp(identifier, 'test:interrupt') && numel(started) == 1 && numel(stopped) == 1 && ...
      stopped > started && status == 1, 'interrupted after kx_start: %s, journal %s', ...
      identifier, strjoin(calls, ' '));

%% T1 by inversion recovery on the demo's receiver, two lines, over 10
%% seeds: within 2 % of T1_MS, the truth within 2 standard errors in at
%% least 8 of 10, the standard errors within a factor 2 of the scatter,
%% the inversion's efficiency 1 (the 20 us pulse turns z by 180 degrees
%% on resonance); no warning.
taus_s = [0.005 0.02 0.05 0.1 0.2 0.4];
T1_s = zeros(10, 1);
T1_sd_s = zeros(10, 1);
efficiency = zeros(10, 1);
warned = {};
for seed = 1:10
  simulate_sample('1e6', num2str(seed), 'RESONANCE_MHZ', '21.3:1:2,21.3052:0.6:3', ...
                  'T1_MS', '100', flaws{:});
  [r, warned_now] = run_capturing(@() velkora_inversion_recovery(usual, taus_s, 'Wait', 0.5, ...
                                                                 'Quiet', true));
  warned = [warned, warned_now];
  [T1_s(seed), T1_sd_s(seed), efficiency(seed)] = deal(r.T1_s, r.T1_sd_s, r.efficiency);
end
[worst, covered, ratio] = spread(T1_s, T1_sd_s, 0.1);
check(worst < 0.02 && covered >= 8 && ratio > 0.5 && ratio < 2 && isempty(warned) && ...
      max(abs(efficiency - 1)) < 0.02, ['inversion recovery: worst %.2g of the truth, %d of ' ...
      '10 within 2 SE, SE/scatter %.2f, efficiency %s, warnings %s: %s'], worst, covered, ...
      ratio, mat2str(efficiency', 3), names(warned), mat2str([T1_s T1_sd_s], 4));
inversion = r;
% Each point on the curve worked out by hand: z = 1 - 2*exp(-tau/T1).
expected = 1 - 2 * exp(-taus_s' / 0.1);
check(max(abs(r.magnetisation - expected)) < 4 * max(r.magnetisation_sd) + 0.01 && ...
      isequal(r.tau_s, taus_s') && numel(r.measurements) == 6 && ...
      isequal(r.measurements(2).events(:, 2)', [20 20000 10 20 0]), ...
      'inversion recovery: z %s, by hand %s', mat2str(r.magnetisation', 3), mat2str(expected', 3));

%% The inversion's efficiency against the rotation worked out by hand, T2
%% of 2 ms dying long before the read pulse: a pulse of 8 us on a B1 of 10
%% us turns z by 144 degrees, (1 - cos(144 deg))/2 = 0.9045; several scans
%% 50 ms apart, each after the first starting from 1 - exp(-Trec/T1), leave
%% it 1.
cases = {8, 1, 0.1, (1 - cosd(144)) / 2;
         10, 4, 0.05, 1};
for k = 1:rows(cases)
  [pulse_us, scans, delay_s, truth] = cases{k, :};
  simulate('RESONANCE_MHZ', '21.3', 'T1_MS', '100', 'T2_MS', '2', 'NOISE', '300');
  p = struct('num_points', 1024, 'num_scans', scans, 'pulse_time', pulse_us, ...
             'repetition_delay', delay_s);
  [r, warned] = run_capturing(@() velkora_inversion_recovery(p, [0.02 0.05 0.1 0.2 0.4], ...
                                                             'Wait', 0.5, 'Quiet', true));
  check(abs(r.efficiency - truth) < max(0.005, 3 * r.efficiency_sd) && ...
        abs(r.T1_s / 0.1 - 1) < 0.02 && isempty(warned), ['pulse %g us, %d scans: ' ...
        'efficiency %.4f +- %.4f, by hand %.4f; T1 %.4f s; warnings %s'], pulse_us, scans, ...
        r.efficiency, r.efficiency_sd, truth, r.T1_s, names(warned));
end

%% Without T1 the inverted z never recovers: every tau reads the same,
%% which tells neither T1 nor the efficiency (NaN, velkora:noRecovery).
simulate('RESONANCE_MHZ', '21.3', 'T2_MS', '2');
[r, warned] = run_capturing(@() velkora_inversion_recovery(usual, taus_s, 'Quiet', true));
check(isequal(warned, {'velkora:noRecovery'}) && isnan(r.T1_s) && isnan(r.efficiency) && ...
      max(abs(r.signal / r.signal(1) - 1)) < 0.01, ['no T1: T1 %g s, efficiency %g, signal %s, ' ...
      'warnings %s'], r.T1_s, r.efficiency, mat2str(r.signal', 3), names(warned));

%% T2 by Hahn echoes on a spread field of 40 Hz (T2* about 8 ms) and T2
%% of 100 ms, on the demo's receiver, over 10 seeds: within 3 % and 3
%% standard errors, within 2 of them in at least 8 of 10, the standard
%% errors within a factor 2 of the scatter; no warning. The FID of the
%% same sample has fallen to half by 11 ms, the echo's top of 100 ms
%% stands at exp(-1) of the first.
te_s = [0.01 0.03 0.06 0.1 0.15 0.2 0.3];
echo_p = struct('num_points', 2048, 'num_scans', 1);
T2_s = zeros(10, 1);
T2_sd_s = zeros(10, 1);
warned = {};
for seed = 1:10
  simulate_sample('1e6', num2str(seed), 'RESONANCE_MHZ', '21.3003', 'T1_MS', '50', ...
                  'T2_MS', '100', 'NOISE', '3000', 'SHIM_HZ', '40', flaws{:});
  [r, warned_now] = run_capturing(@() velkora_echo(echo_p, te_s, 'Wait', 0.3, 'Quiet', true));
  warned = [warned, warned_now];
  [T2_s(seed), T2_sd_s(seed)] = deal(r.T2_s, r.T2_sd_s);
end
[worst, covered, ratio] = spread(T2_s, T2_sd_s, 0.1);
check(worst < 0.03 && all(abs(T2_s - 0.1) < 3 * T2_sd_s) && covered >= 8 && ratio > 0.5 && ...
      ratio < 2 && isempty(warned), ['echoes: worst %.2g of the truth, %d of 10 within 2 SE, ' ...
      'SE/scatter %.2f, warnings %s: %s'], worst, covered, ratio, names(warned), ...
      mat2str([T2_s T2_sd_s], 4));
echoes = r;
check(abs(r.top(4) / r.top(1) - exp(-0.09 / 0.1)) < 0.02 && ...
      abs(r.top_time_s - r.lead_s) < 0.004 && r.lead_s > 0.004, ...
      'echoes: tops %s, the top at %.4f s of a window opening %.4f s before it', ...
      mat2str(r.top', 4), r.top_time_s, r.lead_s);
simulate('RESONANCE_MHZ', '21.3003', 'T2_MS', '100', 'SHIM_HZ', '40', 'NOISE', '3000');
m = velkora_measure(struct('num_points', 2048, 'num_scans', 1), 'Quiet', true);
half = abs(m.fid(round(0.011 * 50000) + 1)) / abs(m.fid(1));
check(abs(half - 0.5 * exp(-0.011 / 0.1)) < 0.1, 'the FID at 11 ms: %.3f of its first point', half);

%% What the echoes cannot hold: a T2 far longer than the echo times shows
%% no decay (T2 NaN, velkora:noDecay); no signal at all shows no echo
%% (velkora:weakLine, NaN).
unfit = {'1e7', '100000', 'velkora:noDecay';
         '100', '0', 'velkora:weakLine'};
for k = 1:rows(unfit)
  simulate('RESONANCE_MHZ', '21.3', 'T2_MS', unfit{k, 1}, 'SIGNAL', unfit{k, 2}, 'SHIM_HZ', '40');
  [r, warned] = run_capturing(@() velkora_echo(echo_p, te_s, 'Quiet', true));
  check(any(strcmp(warned, unfit{k, 3})) && isnan(r.T2_s) && isnan(r.T2_sd_s), ...
        'T2 %s ms, SIGNAL %s: T2 %g s, warnings %s', unfit{k, 1:2}, r.T2_s, names(warned));
end

%% velkora_plot draws both results: a PNG of 1300 by 900 pixels, the main
%% panel's title holding the fitted value, the fitted curve through the
%% points (z = 1 - 2*efficiency*exp(-tau/T1) crosses 0 at
%% T1*ln(2*efficiency)); a result whose points and
%% errors differ in length is refused before anything is drawn.
folder = tempname();
mkdir(folder);
pictures = {inversion, 'inversion_recovery', 'T1', 1000 * inversion.T1_s;
            echoes, 'echo', 'T2', 1000 * echoes.T2_s};
for k = 1:rows(pictures)
  [result, tag, name, value_ms] = pictures{k, :};
  file = fullfile(folder, [tag '.png']);
  h = velkora_plot(result, file);
  ax = findobj(h, 'Tag', tag, 'Type', 'axes');
  title_text = get(get(ax, 'Title'), 'String');
  curves = findobj(ax, 'Type', 'line');
  close(h);
  info = imfinfo(file);
  % The value and its error as the title gives them: the value rounded
  % to a fifth of the error at most.
  shown = str2double(regexp(title_text, [name ' ([\d.]+) \+- ([\d.]+) ms'], 'tokens', 'once'));
  check(info.Width == 1300 && info.Height == 900 && numel(shown) == 2 && ...
        abs(shown(1) - value_ms) < shown(2) / 5 && numel(curves) >= 2, ...
        '%s picture: %dx%d, title "%s", %d curves', tag, info.Width, info.Height, title_text, ...
        numel(curves));
end
fitted = findobj(findobj(velkora_plot(inversion, fullfile(folder, 'again.png')), 'Tag', ...
                         'inversion_recovery'), 'Type', 'line');
crossing_ms = 1000 * inversion.T1_s * log(2 * inversion.efficiency);
found = false;
for curve = fitted'
  x = get(curve, 'XData');
  y = get(curve, 'YData');
  if numel(x) > 100
    found = abs(interp1(y, x, 0) - crossing_ms) < 0.5;
  end
end
close all;
check(found, 'the fitted recovery does not cross 0 at %.2f ms', crossing_ms);
broken = inversion;
broken.magnetisation_sd = broken.magnetisation_sd(1:end - 1);
identifier = error_identifier(@() velkora_plot(broken, fullfile(folder, 'broken.png')));
check(strcmp(identifier, 'velkora:badParameter') && ~exist(fullfile(folder, 'broken.png'), 'file'), ...
      'a broken result: %s', identifier);
confirm_recursive_rmdir(false);
rmdir(folder, 's');

finish_checks('sequence');
