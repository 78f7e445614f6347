function r = velkora_echo(p, te_s, varargin)
%VELKORA_ECHO Measure T2 by Hahn echoes: 90 degrees, tau, 180 degrees, the echo's top at 2*tau.
%   r = velkora_echo(p, te_s)
%   r = velkora_echo(p, te_s, 'Wait', 5*T1, 'Quiet', true)
%
%   One run of RunSequence (velkora_sequence) per echo time TE:
%     [s pulse_time 0; 0 w 0; s 2*pulse_time 0; 0 w-lead 0; 3 0 0]
%   the 90 degree pulse p.pulse_time (velkora_nutation), the 180 degree
%   pulse twice as long, TE/2 apart centre to centre (w = TE/2 less half
%   of each pulse), so that the spread of the static field the first
%   pulse let dephase refocuses w after the end of the second: the
%   echo's top. The window opens lead before the top, the same lead in
%   every run: half the window, or less where the shortest TE leaves no
%   room for the receiver's trans_time after the 180 degree pulse. s is 1
%   for p.shape 'hard', 2 for 'sinc'. Then the first TE once more, to
%   tell whether the sample recovered between runs.
%
%   On a real magnet the FID decays with T2*, far faster than T2: the
%   field's spread dephases it. An echo refocuses that spread; its top
%   decays with T2 alone, as exp(-TE/T2). Each echo is measured through
%   its whole shape, not one point: aligned on their tops, the echoes of
%   all runs have one shape (the field's spread, the lines' offsets, the
%   receiver's phase and imbalance), scaled by a complex amplitude. The
%   samples within 5*trans_time of the 180 degree pulse in the run of the
%   shortest TE are left out in every run: the probe's ring-down, which
%   trans_time lets fall to about the noise, is not the echo's shape.
%   The shape is the leading singular vector of the other runs' windows
%   (so a run's noise is not in its own template), and a run's amplitude
%   is its projection on it, with the
%   noise of its spectrum's baseline. The amplitudes are fitted by
%   weighted least squares with A*exp(-TE/T2) + C, A and C complex: C is
%   what the receiver's DC offset, the same in every run, adds to each
%   amplitude. T2 and its standard error come from that fit (the
%   Cramer-Rao bound from each run's noise, widened when the amplitudes
%   scatter about the fit beyond their noise).
%
%   How far to trust it: on the simulated board with a static field
%   spread of 40 Hz (T2* about 8 ms) and T2 of 100 ms, T2 comes within 3
%   % and the truth within 2 standard errors in about 95 % of series. It
%   holds while the model holds: every run starting from equilibrium
%   (give 'Wait' of about 5*T1, and with more than one scan a repetition
%   delay of as much), the lines of one T2 (lines of different T2 change
%   the echo's shape from run to run: velkora:poorFit), and no diffusion
%   (a spin moving through a field gradient during TE makes the echo
%   decay faster than T2).
%
%   Inputs:
%     p     a struct of ExciteAcquire's inputs by name, as for
%           velkora_measure: pulse_time the 90 degree pulse, trans_time
%           the least time from the 180 degree pulse to the window,
%           shape, num_points and SW (the window), num_scans,
%           repetition_delay
%     te_s  three or more different echo times, seconds, from the
%           centre of the 90 degree pulse to the echo's top; each at
%           least 2*trans_time + 3*pulse_time, which leaves trans_time
%           between the 180 degree pulse and the top
%   Options: as velkora_measure: 'Wait' (seconds before each run,
%   default 0), 'Timeout', 'Cycle'; the runs themselves print nothing;
%   unless 'Quiet', one line per run and the result are printed.
%
%   Fields of r:
%     te_s            the echo times, a column
%     top             each echo's top: its height where the echoes'
%                     shape is highest, counts summed over the scans,
%                     along the phase of A; top_sd its standard error
%     T2_s, T2_sd_s   T2 and its standard error, seconds (NaN when the
%                     tops do not decay beyond their noise, or T2 lies far
%                     outside the echo times)
%     fit_amplitude   the fitted top at TE = 0, counts
%     offset          C at the top: the receiver's offset in the tops,
%                     complex, counts (taken away from top)
%     lead_s          the time from the window's opening to the echo's
%                     top, seconds
%     top_time_s      that time as the window's sample times have it:
%                     the sample where the echoes' shape is highest
%     shape           the echoes' shape, num_points-by-1, complex, peak 1
%                     in magnitude (0 where left out)
%     top_repeated    the top of the first TE measured again after the
%                     series (compare top(1))
%     measurements    the runs of te_s, a struct array (velkora_sequence)
%     repeat          the measurement of the first TE repeated
%
%   Errors: velkora:badParameter for any bad input, every echo time
%   included, before the first run; then as velkora_sequence. Warnings:
%   velkora:notRecovered (give 'Wait'), velkora:poorFit (the tops
%   scatter about the fit beyond their noise), velkora:noDecay (T2_s
%   NaN, above), velkora:weakLine (no echo stands above the noise: NaN).
%
%   Example: a 90 degree pulse of 10 us, echoes from 10 to 300 ms in
%   windows of 2048 points at 50 kHz (41 ms) around their tops.
%     p = struct('pulse_time', 10, 'num_points', 2048, 'num_scans', 1);
%     r = velkora_echo(p, [0.01 0.03 0.06 0.1 0.15 0.2 0.3], 'Wait', 1);
%     velkora_plot(r)
%
%   See also velkora_inversion_recovery, velkora_sequence, velkora_nutation.

  caller = 'velkora_echo';
  if nargin < 2
    error('velkora:badParameter', '%s needs p and the echo times', caller);
  end
  options = velkora.board.measure_options(varargin, caller);
  te_s = velkora.check.series_values(te_s, 'echo times', 's', caller);
  params = velkora.board.experiment_parameters(p, caller);
  % The pulses and the rest of p first, named as the user gave them.
  velkora.board.refuse_unrunnable(params, options, caller);
  code = 1 + strcmpi(params.shape, 'sinc');
  pulse90_us = params.pulse_time;
  pulse180_us = 2 * params.pulse_time;
  % From the end of the 180 degree pulse to the top, for each TE.
  refocus_us = 1e6 * te_s / 2 - (pulse90_us + pulse180_us) / 2;
  short = find(~(refocus_us >= params.trans_time), 1);
  if ~isempty(short)
    error('velkora:badParameter', ['%s: the echo time %g s leaves no trans_time (%g us) ' ...
          'between the 180 degree pulse and the echo''s top: give echo times of at least %g s'], ...
          caller, te_s(short), params.trans_time, ...
          2e-6 * (params.trans_time + (pulse90_us + pulse180_us) / 2));
  end
  % The window as the receiver will make it.
  window_us = params.num_points * velkora.board.receiver_decimation(params) / params.adc_freq;
  lead_us = min(window_us / 2, min(refocus_us) - params.trans_time);
  % The echoes are measured on the samples clear of the 180 degree
  % pulse's ring-down: 5*trans_time after it in the shortest TE's run.
  sample_us = window_us / params.num_points;
  if min(refocus_us) - lead_us + window_us <= 5 * params.trans_time + 16 * sample_us
    error('velkora:badParameter', ['%s: the window of %g us ends within 5 trans_time (%g us) ' ...
          'of the 180 degree pulse in the run of the shortest echo time: give more points or a ' ...
          'shorter trans_time'], caller, window_us, 5 * params.trans_time);
  end
  % The first TE again at the end tells whether the sample recovered.
  run_refocus_us = [refocus_us; refocus_us(1)];
  count = numel(run_refocus_us);
  events = cell(count, 1);
  plan = repmat(params, count, 1);
  for k = 1:count
    events{k} = [code pulse90_us 0; 0 run_refocus_us(k) 0; code pulse180_us 0; ...
                 0 run_refocus_us(k) - lead_us 0; 3 0 0];
    velkora.check.events(events{k}, caller);
    plan(k).trans_time = events{k}(4, 2);
  end
  progress = @(k) progress_text(k, te_s);
  [measurements, repeat] = velkora.series.measure_runs(plan, options, caller, progress, events);

  % Samples within 5*trans_time of the 180 degree pulse hold its
  % ring-down in the run of the shortest TE.
  used = find((min(run_refocus_us) - lead_us) * 1e-6 + measurements(1).t >= ...
              5e-6 * params.trans_time);
  windows = [arrayfun(@(m) double(m.fid(:)), measurements, 'UniformOutput', false); ...
             {double(repeat.fid(:))}];
  [values, values_sd, shape] = echo_amplitudes([windows{:}], used);
  [peak, top_index] = max(abs(shape));

  r = struct();
  r.te_s = te_s;
  r.top = NaN(size(te_s));
  r.top_sd = NaN(size(te_s));
  r.T2_s = NaN;
  r.T2_sd_s = NaN;
  r.fit_amplitude = NaN;
  r.offset = NaN;
  r.lead_s = 1e-6 * lead_us;
  r.top_time_s = measurements(1).t(used(top_index));
  r.shape = zeros(numel(measurements(1).fid), 1);
  r.shape(used) = shape / peak;
  r.top_repeated = NaN;
  r.measurements = measurements;
  r.repeat = repeat;
  series = 1:numel(te_s);
  if ~(max(abs(values) ./ values_sd) > 5)
    warning('velkora:weakLine', ['%s: no echo stands above the noise: no decay to fit; more ' ...
            'scans, a shorter shortest echo time, or put the line on resonance'], caller);
    return;
  end
  fit = velkora.series.fit_scaled_curve(values(series), values_sd(series), ...
                                        @(T2) decay_curves(te_s, T2), ...
                                        [min(te_s) / 100, max(te_s) * 100]);
  % The tops with the receiver's offset taken away, along the echo's phase.
  [A, offset] = deal(fit.scale(1), fit.scale(2));
  along = conj(A) / abs(A);
  r.top = peak * real((values(series) - offset) * along);
  r.top_sd = peak * values_sd(series);
  r.top_repeated = peak * real((values(end) - offset) * along);
  r.fit_amplitude = peak * abs(A);
  r.offset = peak * offset;
  if velkora.series.shows_change(fit, r.top, r.top_sd, te_s)
    r.T2_s = fit.x;
    r.T2_sd_s = fit.x_sd;
  end
  if ~options.Quiet
    fprintf('T2 = %.5g +- %.2g s\n', r.T2_s, r.T2_sd_s);
  end
  velkora.series.warn_unless_fit_holds(fit, caller, ['runs that do not start from ' ...
                        'equilibrium, lines of different T2, or diffusion']);
  velkora.series.warn_unless_recovered(values(1), values(end), max(values_sd([1 end])), caller);
  if isnan(r.T2_s)
    warning('velkora:noDecay', ['%s: the echoes'' tops (%s) show no decay to fit: T2 is far ' ...
            'shorter than the shortest or far longer than the longest echo time (%g to %g s); ' ...
            'T2_s is NaN'], caller, mat2str(r.top', 3), min(te_s), max(te_s));
  end
end

function [values, values_sd, shape] = echo_amplitudes(windows, used)
  % Each window's amplitude on the echoes' common shape, and its noise.
  % windows: num_points-by-K, aligned on the echo's top; used: the samples
  % to use. shape: the unit shape of all windows over the used samples.
  % Each amplitude is read on a template made of the other windows, so
  % that its own noise does not add to it; such a template carries their
  % noise, and scaled to unit length holds the echo's shape only by
  % sqrt(1 - its noise's share of its energy): fewer and weaker other
  % windows (those left when the strongest is read) shrink more. Each
  % amplitude is divided by that, or the strong early echoes read low
  % against the late ones and T2 comes out long.
  X = windows(used, :);
  [samples, count] = size(X);
  gram = X' * X;
  shape = leading_shape(X, gram);
  values = zeros(count, 1);
  values_sd = zeros(count, 1);
  for k = 1:count
    % A unit template passes the noise of each channel unchanged.
    values_sd(k) = velkora.spectrum.baseline_noise_rms(fft(X(:, k))) / sqrt(samples);
  end
  for k = 1:count
    others = [1:k - 1, k + 1:count];
    [template, weights, energy] = leading_shape(X(:, others), gram(others, others));
    % Turned onto the common shape, so that every amplitude has one phase.
    turn = template' * shape;
    template = template * turn / abs(turn);
    noise_energy = 2 * samples * sum(abs(weights) .^ 2 .* values_sd(others) .^ 2);
    held = sqrt(max(1 - noise_energy / energy, 0.25));
    values(k) = (template' * X(:, k)) / held;
    values_sd(k) = values_sd(k) / held;
  end
end

function [shape, weights, energy] = leading_shape(X, gram)
  % The leading left singular vector of X, from its Gram matrix: X times
  % the unit weights, scaled to unit length from its energy.
  [vectors, eigenvalues] = eig((gram + gram') / 2);
  [~, largest] = max(real(diag(eigenvalues)));
  weights = vectors(:, largest);
  shape = X * weights;
  energy = real(shape' * shape);
  shape = shape / sqrt(energy);
end

function [g, dg] = decay_curves(te_s, T2)
  % A*exp(-TE/T2) + C: the decay, and the constant that the receiver's DC
  % offset, the same in every run, adds to each amplitude.
  E = exp(-te_s / T2);
  g = [E, ones(size(te_s))];
  dg = [E .* te_s / T2 ^ 2, zeros(size(te_s))];
end

function text = progress_text(k, te_s)
  % A line for each run of the series; none for the repeat.
  text = '';
  if k <= numel(te_s)
    text = sprintf('echo %d of %d: echo time %g s', k, numel(te_s), te_s(k));
  end
end
