function [m, history] = velkora_live(p, varargin)
%VELKORA_LIVE Repeat one measurement and redraw it after each run: the setup mode.
%   [m, history] = velkora_live(p)
%   [m, history] = velkora_live(p, 'Repeats', 20, 'Adjust', @(p, m, k) ...)
%   [m, history] = velkora_live(p, 'Adjust', @(p, m, k, line) ...)
%   velkora_live()
%
%   Runs the measurement p (see velkora_measure) again and again, and after
%   each run redraws the current figure (a new one if none is open, not
%   shown and silent where there is no display): the
%   FID, both channels over their magnitude, during its decay ('fid'), the
%   magnitude spectrum around every line of SNR 10 or more ('spectrum'),
%   each with its noise band in grey, and a title with the run's number,
%   SF, pulse time and the strongest line's offset, height, phase and SNR.
%   The line is measured through a model of the FID (lines as damped
%   sinusoids, the receiver's DC offset as a constant, the probe's
%   ring-down apart): DC and ring-down are never the line, and its offset
%   and height come from the fit, not from a bin. While you watch, set
%   the frequency, the pulse or the phase.
%
%   It runs until
%     - the figure is closed: the run under way ends, is kept and drawn
%       no more, and velkora_live returns as usual (with Octave's gnuplot
%       graphics a window closed with the mouse is not seen: use Ctrl-C);
%     - 'Repeats' runs are done;
%     - Ctrl-C: the board is stopped (a run under way does not go on) and
%       nothing is returned.
%
%   Options (name-value pairs, names in any case):
%     'Repeats'  how many runs at most: a whole number, 1 or more, or Inf
%                (default Inf)
%     'Adjust'   a function p = f(p, m, k) or p = f(p, m, k, line),
%                called after run k (with its measurement m) before the
%                next; the p it returns is the next run's, e.g. to step SF
%                or the pulse time. A function of four inputs (or of
%                varargin) is also handed the run's strongest line, a
%                struct with the fields of history below (offset_hz,
%                offset_sd_hz, height, phase_deg, snr) and found (false
%                when no line stood above the noise: the figures are then
%                those of the noise's highest point). To keep SF on the
%                line's resonance:
%                  @(p, m, k, line) setfield(p, 'SF', m.params.SF + line.offset_hz/1e6)
%     'Quiet', 'Wait', 'Timeout', 'Cycle'
%                passed on to velkora_measure as given; 'Quiet' is true
%                unless given, so that the runs print nothing
%
%   Outputs:
%     m        the last run's measurement ([] when no run was made)
%     history  a struct array, one element per run, fields:
%                k          the run's number, from 1
%                SF         the SF used, MHz
%                pulse_time the pulse time used, us
%                offset_hz  the strongest line's offset from SF, from the
%                           fit, Hz
%                offset_sd_hz  its standard error, Hz (NaN: no line)
%                height     the line's height in the magnitude spectrum,
%                           from the fit, divided by num_points, counts (a
%                           steady signal of amplitude A has A)
%                phase_deg  the line's phase at the start of the FID, deg
%                snr        its height over twice the spectrum's rms noise
%                           (the fit's noise per sample times
%                           sqrt(num_points)); below 10 there is no line to
%                           trust, and when the model finds none offset,
%                           height and phase are those of the noise's
%                           highest point
%                seconds    when the run's data were in, s since the start
%
%   Errors: velkora:badParameter for a bad p, 'Repeats', 'Adjust' (not a
%   function handle, one of a function that does not exist, takes fewer
%   than 3 inputs or returns nothing) or option of velkora_measure,
%   before any figure is touched or any run made; velkora:adjustFailed
%   when the Adjust function fails after a run (an error of its own, a
%   call it cannot take, or a p that velkora_measure would refuse): the
%   board is halted and the message names the function and carries its
%   own; then velkora_measure's errors.
%
%   Example: step SF by 20 Hz a run and watch the line walk; close the
%   window to stop.
%     p = struct('SF', 21.3, 'num_scans', 1, 'num_points', 4096);
%     [m, h] = velkora_live(p, 'Adjust', @(p, m, k) setfield(p, 'SF', p.SF + 20e-6));
%     plot([h.SF], [h.offset_hz], 'o')
%
%   See also velkora_measure, velkora_plot, velkora_find_resonance.

  if nargin < 1 || isequal(p, [])
    p = struct();
  end
  options = velkora.check.options(varargin, struct('Repeats', Inf, 'Adjust', [], 'Quiet', true, ...
                                          'Wait', [], 'Timeout', [], 'Cycle', []), 'velkora_live');
  repeats = options.Repeats;
  if ~(isnumeric(repeats) && isscalar(repeats) && isreal(repeats) && ...
       (repeats == Inf || (repeats >= 1 && repeats == fix(repeats))))
    error('velkora:badParameter', ['velkora_live: option Repeats must be a whole number, 1 ' ...
          'or more, or Inf']);
  end
  adjust = options.Adjust;
  [adjust_inputs, adjust_outputs, adjust_found] = inputs_taken(adjust);
  if ~(isempty(adjust) || (isa(adjust, 'function_handle') && adjust_inputs >= 3 && ...
                           adjust_outputs ~= 0 && adjust_found))
    error('velkora:badParameter', ['velkora_live: option Adjust must be a function ' ...
          'p = f(p, m, k) or p = f(p, m, k, line), not %s'], describe(adjust));
  end
  passed_on = options_to_pass_on(varargin);
  % Everything velkora_measure would refuse at the first run, refused
  % before the figure is touched.
  run_options = velkora.board.measure_options(passed_on, 'velkora_live');
  velkora.board.refuse_unrunnable(velkora.board.experiment_parameters(p, 'velkora_live'), ...
                                  run_options, 'velkora_live');

  figure_handle = live_figure();
  clf(figure_handle);
  view = [];
  m = [];
  history = struct('k', {}, 'SF', {}, 'pulse_time', {}, 'offset_hz', {}, 'offset_sd_hz', {}, ...
                   'height', {}, 'phase_deg', {}, 'snr', {}, 'seconds', {});
  started = tic;
  k = 0;
  while k < repeats && ishghandle(figure_handle)
    k = k + 1;
    m = velkora_measure(p, passed_on{:});
    seconds = toc(started);
    v = velkora.draw.measurement_view(m);
    history(k, 1) = struct('k', k, 'SF', m.params.SF, 'pulse_time', m.params.pulse_time, ...
                           'offset_hz', v.line.offset_hz, 'offset_sd_hz', v.line.offset_sd_hz, ...
                           'height', v.line.height, 'phase_deg', v.line.phase_deg, ...
                           'snr', v.line.snr, 'seconds', seconds);
    % A figure closed during the run ends the view; the run is kept.
    if ~ishghandle(figure_handle)
      break;
    end
    view = show_run(figure_handle, view, v, m, k);
    drawnow;
    if k < repeats && ~isempty(adjust)
      measured_line = [];
      if adjust_inputs >= 4
        measured_line = history(k);
        measured_line.found = v.line.found;
      end
      p = adjusted(adjust, adjust_inputs, p, m, k, measured_line, run_options);
    end
  end
end

function p = adjusted(adjust, inputs, p, m, k, measured_line, run_options)
  % The user's function called after run k, and the p it returns checked
  % as the first was. It fails in the user's own terms (an error of its
  % own, a builtin such as @sin that takes one input, a p that cannot
  % run): the board is halted, so that nothing of this session runs on,
  % and velkora:adjustFailed names the function and carries its message.
  try
    if inputs >= 4
      p = adjust(p, m, k, measured_line);
    else
      p = adjust(p, m, k);
    end
    velkora.board.refuse_unrunnable(velkora.board.experiment_parameters(p, 'velkora_live'), ...
                                    run_options, 'velkora_live');
  catch err
    HaltBoard;
    error('velkora:adjustFailed', 'velkora_live: the Adjust function %s failed after run %d: %s', ...
          func2str(adjust), k, err.message);
  end
end

function [count, outputs, found] = inputs_taken(f)
  % How many inputs f takes: Inf for varargin, 3 when it cannot be told
  % (a builtin: the form every Adjust function has taken); how many
  % outputs (-1 when it cannot be told); whether the function it names
  % exists. A handle to a function that is nowhere is found out here,
  % not after the first run.
  count = 3;
  outputs = -1;
  found = true;
  if ~isa(f, 'function_handle')
    return;
  end
  try
    count = nargin(f);
    outputs = nargout(f);
  catch
    % A builtin does not tell; a handle to a local function of the
    % caller's file does, so exist (which cannot see those) is asked only
    % here.
    count = 3;
    name = func2str(f);
    found = ~isempty(strfind(name, '(')) || exist(name) ~= 0;
  end
  if count < 0
    count = Inf;
  end
end

function text = describe(value)
  if isa(value, 'function_handle')
    text = func2str(value);
  else
    text = sprintf('a %s', class(value));
  end
end

function passed_on = options_to_pass_on(args)
  % velkora_measure's options as the caller gave them; Quiet unless given.
  passed_on = {'Quiet', true};
  names = {'Quiet', 'Wait', 'Timeout', 'Cycle'};
  for k = 1:2:numel(args)
    match = find(strcmpi(args{k}, names));
    if ~isempty(match)
      if match == 1
        passed_on = {};
      end
      passed_on = [passed_on, names(match), args(k + 1)];
    end
  end
end

function view = show_run(figure_handle, view, v, m, k)
  % The panels are made at the first run; later runs only change their data.
  if isempty(view)
    view = make_view(figure_handle);
  end
  set(view.fid_lines(1), 'XData', v.time_ms, 'YData', abs(v.fid));
  set(view.fid_lines(2), 'XData', v.time_ms, 'YData', real(v.fid));
  set(view.fid_lines(3), 'XData', v.time_ms, 'YData', imag(v.fid));
  set_band(view.fid_band, [0 v.span_ms], 2 * v.channel_noise * [-1 1]);
  set(view.fid, 'XLim', [0 v.span_ms], 'YLim', [-1.1 1.4] * v.top);
  set(view.spectrum_line, 'XData', v.offset_khz, 'YData', v.magnitude);
  set_band(view.spectrum_band, v.zoom_khz, [0 2 * v.noise]);
  set(view.spectrum, 'XLim', v.zoom_khz, 'YLim', [0 1.08 * v.peak]);
  line = v.line;
  if line.snr >= 10
    found = sprintf('line %+.2f Hz, height %.4g, phase %.1f deg, SNR %.3g', line.offset_hz, ...
                    line.height, line.phase_deg, line.snr);
  else
    found = sprintf('no line of SNR 10 (highest point SNR %.2g)', line.snr);
  end
  set(get(view.fid, 'Title'), 'String', sprintf('run %d, SF %.6f MHz, pulse %.4g us: %s', k, ...
                                                m.params.SF, m.params.pulse_time, found));
end

function view = make_view(figure_handle)
  view.fid = velkora.draw.panel(figure_handle, [0.08 0.57 0.88 0.36], 'fid');
  view.fid_band = patch([0 1 1 0], [0 0 0 0], [0.83 0.83 0.83], 'Parent', view.fid, ...
                        'EdgeColor', 'none');
  % Made from two points: a plot of one point gets a marker.
  view.fid_lines = [plot(view.fid, [0 1], [0 0], 'Color', [0.55 0.55 0.55], 'LineWidth', 2), ...
                    plot(view.fid, [0 1], [0 0], 'Color', [0 0.45 0.74]), ...
                    plot(view.fid, [0 1], [0 0], 'Color', [0.85 0.33 0.1])];
  legend(view.fid_lines, {'magnitude', 'real (first channel)', 'imaginary (second)'}, ...
         'Location', 'northeast');
  xlabel(view.fid, 'time (ms)');
  ylabel(view.fid, 'FID (10^3 counts)');
  view.spectrum = velkora.draw.panel(figure_handle, [0.08 0.08 0.88 0.38], 'spectrum');
  view.spectrum_band = patch([0 1 1 0], [0 0 0 0], [0.83 0.83 0.83], 'Parent', view.spectrum, ...
                             'EdgeColor', 'none');
  view.spectrum_line = plot(view.spectrum, [0 1], [0 0], 'Color', [0 0.45 0.74]);
  xlabel(view.spectrum, 'offset from SF (kHz)');
  ylabel(view.spectrum, 'magnitude (10^3 counts)');
  title(view.spectrum, ['spectrum around every line of SNR 10 or more, divided by the ' ...
                        'number of points; grey: the noise, 2 rms']);
end

function set_band(band, x_limits, y_limits)
  % Hidden while the noise is unknown or zero.
  if all(isfinite(y_limits)) && y_limits(2) > y_limits(1)
    set(band, 'XData', x_limits([1 2 2 1]), 'YData', y_limits([1 1 2 2]), 'Visible', 'on');
  else
    set(band, 'Visible', 'off');
  end
end

function figure_handle = live_figure()
  % The figure a live view draws into: the current one, or a new one.
  % The current figure when one is open. Otherwise a new figure, shown
  % where there is a display and drawn unseen (velkora.draw.invisible_figure) where
  % there is none: in Octave without a window system a figure shown goes
  % to gnuplot's text terminal, which prints each redraw as a picture of
  % characters after warnings, in the middle of the caller's output.
  figure_handle = get(0, 'CurrentFigure');
  if ~isempty(figure_handle)
    return;
  end
  if exist('OCTAVE_VERSION', 'builtin')
    shown = feval('have_window_system');
  else
    shown = usejava('awt');
  end
  if shown
    figure_handle = figure();
  else
    figure_handle = velkora.draw.invisible_figure();
  end
end
