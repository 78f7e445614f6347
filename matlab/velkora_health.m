function h = velkora_health(p, varargin)
%VELKORA_HEALTH Check the receiver, the probe's ring-down and the scan clock, with no sample in the probe.
%   h = velkora_health(p)
%   h = velkora_health(p, file)
%   h = velkora_health(p, file, 'Quiet', true, 'Timeout', 60)
%   h = velkora_health()
%
%   Run it with the sample taken out of the probe, or the probe replaced
%   by a 50 ohm load, on a new or repaired board before any calibration.
%   p is a struct as for velkora_measure; the check keeps its SF, SW,
%   adc_freq, bypass_fir, pulse_time and trans_time (the receiver and the
%   pulse of the user's experiment) and sets the rest itself:
%     - 30 runs of one scan, one of 4 and one of 16, at amplitude 0, of
%       16384 points each with a repetition delay of 1 ms: the noise, the
%       DC offset, the quadrature imbalance and the noise growth;
%     - 4 runs of one scan after a hard pulse of p.pulse_time at amplitude
%       1, their windows opening 1 us after the pulse and a quarter of a
%       sample later each (16384 points for the first, which also shows a
%       sample left in the probe, 1024 for the others): the ring-down;
%     - one run of scans of 10 ms (16 points at amplitude 0) lasting about
%       3 s of real time (at most 3000 scans): the scan clock.
%   At the usual 50 kHz this takes about 21 s; at 1000 kHz about 5 s. It
%   measures the board as it is: with a sample in the probe the ring-down
%   figures are spoilt (below).
%
%   How precise: N pairs of noise values of correlation sin(phi) give
%   the gain with a relative standard error of cos(phi)/sqrt(N) and the
%   phase with cos(phi)/sqrt(N) radians. The runs at amplitude 0 hold
%   N = 32 * 16384 = 524288 pairs: at most 0.14 % and 0.079 degrees, so
%   iq_gain is within +-0.5 % and iq_phase_deg within +-0.25 degrees at
%   3.6 and 3.2 standard errors.
%
%   Fields of h:
%     noise_counts        1-by-2: the noise of one scan, first and second
%                         channel, standard deviation in counts
%     noise_growth        1-by-3: the noise of 1, 4 and 16 scans summed over
%                         sqrt(scans) times one scan's (1 when the board
%                         sums its scans; the 1 is one single-scan run
%                         against the others)
%     dc_counts           1-by-2: the DC offset per scan of each channel
%     dc_sd_counts        1-by-2: its standard error
%     iq_gain             the second channel's gain against the first
%     iq_phase_deg        its reference's error from quadrature, degrees
%                         (the convention of VELKORA_SIM_IQ_IMBALANCE: the
%                         channels' noise is correlated by sin(phase))
%     image_rejection_db  20*log10(|alpha|/|beta|): a line over its image,
%                         alpha = (1 + g e^(i phi))/2, beta = (1 - g e^(-i phi))/2
%     ringdown_counts     the probe's ring-down at the end of a pulse at
%                         amplitude 1, per scan, counts (0 when nothing
%                         rings 4 noise rms above zero 1 us after the pulse)
%     ringdown_tau_us     its decay constant, us (NaN when too short to fit)
%     trans_time_us       the least transient time at which the ring-down
%                         is under one noise rms of one scan:
%                         tau * log(counts / noise rms), or 1 us when
%                         nothing rings
%     scan_period_ratio   the scan period measured with BoardState against
%                         the host's clock, times the simulated board's
%                         speed-up, over the period programmed; NaN with
%                         a note when the run was too fast to time within
%                         +-0.1 % (on the simulated board above a speed-up
%                         of about 10)
%     scan_period_bound   1-by-2: the lowest and highest ratio the
%                         readings allow
%     sample_line_hz      the offset of a line found, NaN when none
%     findings            cell array of text, each problem with its remedy;
%                         empty for a healthy receiver
%     notes               cell array of text: what could not be measured
%
%   A healthy board (no finding):
%     - DC offset within 5 standard errors of 0 in each channel;
%     - image rejection of 30 dB or more;
%     - ring-down under one noise rms by p.trans_time: trans_time_us at
%       most p.trans_time;
%     - scan clock within 0.1 % of the programmed period (judged only when
%       timed: the readings' bound must lie wholly outside to count);
%     - noise growth within 10 % of 1 for 1, 4 and 16 scans.
%   Each finding says what to do: 'Cycle', 2 or 4 for a DC offset,
%   'Cycle', 4 for images, the trans_time to use, the clock to have
%   serviced, the summing of the scans to check.
%
%   A sample left in the probe shows as a line in the spectrum of the
%   first pulsed run: the strongest bin more than 25 times the noise's
%   mean power (noise alone does so once in 4 million runs) raises the
%   warning velkora:sampleInProbe, and the ring-down figures, which the
%   sample's signal spoils, are NaN. The noise, DC and imbalance come from
%   runs at amplitude 0 and stand.
%
%   With file, a picture is written there as a PNG, silently: the noise
%   spectrum of each channel, the first channel against the second with
%   the ellipse the imbalance makes, the ring-down with its fit and the
%   noise, and the findings. Unless 'Quiet', the figures are printed.
%
%   Errors: velkora:badParameter (p, file or an option, every run checked
%   before the first board call), velkora:cannotWrite (a file that cannot
%   be written, refused before the first board call too; the picture is
%   written whole or not at all, an old file left as it was), then as
%   velkora_measure.
%
%   Example: a new board, sample out, at the receiver of the usual
%   experiment.
%     h = velkora_health(struct('SF', 21.3), 'health.png');
%     if isempty(h.findings), disp('a healthy receiver'), end
%
%   See also velkora_noise, velkora_measure, velkora_check.

  caller = 'velkora_health';
  if nargin < 1
    p = [];
  end
  args = varargin;
  file = '';
  if mod(numel(args), 2) == 1
    file = velkora.check.file_name(args{1}, caller, 'health.png');
    if any(strcmpi(file, {'Quiet', 'Timeout'}))
      error('velkora:badParameter', '%s: option %s needs its value', caller, file);
    end
    % Refused now rather than after minutes of runs.
    velkora.file.writable_target(file, caller);
    args = args(2:end);
  end
  options = velkora.check.options(args, struct('Quiet', false, 'Timeout', []), caller);
  options.Quiet = velkora.check.flag(options.Quiet, 'Quiet', caller);
  if ~(isa(options.Timeout, 'double') && isempty(options.Timeout))
    options.Timeout = velkora.check.number(options.Timeout, 'Timeout', caller, 0, true);
  end
  params = velkora.board.experiment_parameters(p, caller);
  speedup = velkora.board.speedup();
  % The width the receiver will choose, for the plan checked before the first run.
  expected_sw_khz = params.adc_freq * 1000 / velkora.board.receiver_decimation(params);
  plan = health_plan(params, expected_sw_khz, speedup);
  check_plan(plan, options, caller);
  pass_on = {};
  if ~isempty(options.Timeout)
    pass_on = {'Timeout', options.Timeout};
  end

  noise_runs = cell(1, numel(plan.noise));
  for k = 1:numel(plan.noise)
    noise_runs{k} = velkora_measure(plan.noise(k), 'Quiet', true, pass_on{:});
  end
  noise = velkora.health.receiver_noise(noise_runs);
  sw_khz = noise_runs{1}.sw_khz;
  % The ring-down runs' timing and the clock's period from the width
  % the receiver delivers.
  plan = health_plan(params, sw_khz, speedup);
  check_plan(plan, options, caller);

  noise_rms = noise.noise_counts(1);
  times = [];
  values = [];
  for k = 1:numel(plan.ringdown)
    m = velkora_measure(plan.ringdown(k), 'Quiet', true, pass_on{:});
    u = ideal_receiver_frame(m.fid, 1, noise.dc_counts, noise.iq_gain, noise.iq_phase_deg);
    times = [times; m.params.trans_time + 1e6 * m.t]; %#ok<AGROW>
    values = [values; u]; %#ok<AGROW>
    if k == 1
      first_pulsed = u;
    end
  end
  ring = velkora.health.probe_ringdown(times, values, noise_rms);
  after_ringing = ringing_points(ring, plan, sw_khz, noise_rms) + 1;
  sample_line = velkora.health.line_above_noise(first_pulsed(after_ringing:end), noise_rms, 1000 * sw_khz);

  timeout_s = options.Timeout;
  if isempty(timeout_s)
    timeout_s = 2 * velkora.board.expected_run_seconds(plan.clock) + 10;
  end
  clock = velkora.health.scan_clock(plan.clock, plan.clock_period_s, speedup, timeout_s);

  h = struct();
  for name = {'noise_counts', 'noise_growth', 'dc_counts', 'dc_sd_counts', 'iq_gain', ...
              'iq_phase_deg', 'image_rejection_db'}
    h.(name{1}) = noise.(name{1});
  end
  h.ringdown_counts = ring.counts;
  h.ringdown_tau_us = ring.tau_us;
  h.trans_time_us = ring.trans_time_us;
  h.scan_period_ratio = clock.ratio;
  h.scan_period_bound = clock.bound;
  h.sample_line_hz = NaN;
  h.notes = {};
  if ~isempty(clock.note)
    h.notes{end + 1} = clock.note;
  end
  if sample_line.found
    h.sample_line_hz = sample_line.offset_hz;
    h.ringdown_counts = NaN;
    h.ringdown_tau_us = NaN;
    h.trans_time_us = NaN;
    h.notes{end + 1} = sprintf(['a line at %+.1f Hz: a sample is in the probe; the ring-down ' ...
                                'is not measured'], sample_line.offset_hz);
    warning('velkora:sampleInProbe', ['a line at %+.1f Hz from SF stands %.0f times the noise''s ' ...
            'power: a sample is in the probe. Take it out (or put a 50 ohm load in its place) ' ...
            'and check again; the ring-down figures are left NaN'], sample_line.offset_hz, ...
            sample_line.power_ratio);
  end
  h.findings = health_findings(h, params.trans_time);
  if ~options.Quiet
    print_health(h, noise, params, sw_khz);
  end
  if ~isempty(file)
    velkora.draw.health(h, struct('noise_runs', {noise_runs}, 'noise', noise, 'ring', ring, ...
                          'noise_rms', noise_rms, 'trans_time_us', params.trans_time, ...
                          'sw_khz', sw_khz), file);
  end
end

function plan = health_plan(params, sw_khz, speedup)
  quiet = params;
  quiet.num_points = 16384;
  quiet.amplitude = 0;
  quiet.tx_phase = 0;
  quiet.shape = 'hard';
  quiet.repetition_delay = 0.001;
  scans = [ones(1, 30), 4, 16];
  plan.noise = repmat(quiet, 1, numel(scans));
  for k = 1:numel(scans)
    plan.noise(k).num_scans = scans(k);
  end

  % Four windows a quarter of a sample apart sample the ring-down four
  % times as densely as one.
  pulsed = quiet;
  pulsed.amplitude = 1;
  pulsed.num_scans = 1;
  dwell_us = 1000 / sw_khz;
  plan.ringdown = repmat(pulsed, 1, 4);
  for k = 1:4
    plan.ringdown(k).trans_time = 1 + (k - 1) * dwell_us / 4;
    if k > 1
      plan.ringdown(k).num_points = 1024;
    end
  end

  % Scans of 10 ms, or of the pulse, transient and window when longer,
  % for about 3 s of real time.
  timed = quiet;
  timed.num_points = 16;
  busy_s = 1e-6 * (params.pulse_time + params.trans_time) + timed.num_points / (1000 * sw_khz);
  timed.repetition_delay = max(0, 0.01 - busy_s);
  plan.clock_period_s = busy_s + timed.repetition_delay;
  timed.num_scans = min(3000, max(3, ceil(3 * speedup / plan.clock_period_s)));
  plan.clock = timed;
end

function check_plan(plan, options, caller)
  runs = [plan.noise, plan.ringdown, plan.clock];
  for k = 1:numel(runs)
    velkora.board.refuse_unrunnable(runs(k), options, caller);
  end
end

function points = ringing_points(ring, plan, sw_khz, noise_rms)
  % The leading points of the first pulsed window where the ring-down is
  % above a twentieth of the noise: left out of the spectrum that looks
  % for a line, so that what is left of it stays far under the threshold.
  % At most the first millisecond, and half of the window: a probe rings
  % for microseconds, while what a sample's signal makes of the fit can
  % last as long as the signal itself.
  total = plan.ringdown(1).num_points;
  first_us = plan.ringdown(1).trans_time;
  points = min(floor(total / 2), ceil(sw_khz));
  if ring.counts == 0
    points = 0;
  elseif isfinite(ring.tau_us)
    quiet_us = ring.tau_us * log(20 * ring.counts / noise_rms);
    points = min(points, max(0, ceil((quiet_us - first_us) * sw_khz / 1000)));
  end
end

function findings = health_findings(h, trans_time_us)
  findings = {};
  dc_sigmas = abs(h.dc_counts) ./ h.dc_sd_counts;
  if any(dc_sigmas > 5)
    findings{end + 1} = sprintf(['DC offset of (%.1f, %.1f) counts per scan, %.0f standard ' ...
                                 'errors from 0: measure with ''Cycle'', 2 or 4, which cancel it'], ...
                                h.dc_counts, max(dc_sigmas));
  end
  if h.image_rejection_db < 30
    findings{end + 1} = sprintf(['image rejection %.1f dB, under 30 dB (gain %.4f, phase %.2f ' ...
                                 'deg): measure with ''Cycle'', 4, which cancels the images'], ...
                                h.image_rejection_db, h.iq_gain, h.iq_phase_deg);
  end
  if h.trans_time_us > trans_time_us
    findings{end + 1} = sprintf(['the probe rings above the noise for %.0f us, past trans_time ' ...
                                 '%g us: use a trans_time of %.0f us or more'], h.trans_time_us, ...
                                trans_time_us, ceil(h.trans_time_us));
  end
  bound = h.scan_period_bound;
  if ~isnan(h.scan_period_ratio) && (bound(1) > 1.001 || bound(2) < 0.999)
    if h.scan_period_ratio > 1
      pace = {'slow', 'longer'};
    else
      pace = {'fast', 'shorter'};
    end
    findings{end + 1} = sprintf(['the scan clock runs %.2f %% %s (the scan period is %.5f of the ' ...
                                 'programmed): every pulse, delay and scan lasts that much %s; ' ...
                                 'have the board''s time base serviced, and meanwhile calibrate ' ...
                                 'the pulse (velkora_nutation) on this board'], ...
                                100 * abs(h.scan_period_ratio - 1), pace{1}, h.scan_period_ratio, ...
                                pace{2});
  end
  counts = [1 4 16];
  off = abs(h.noise_growth - 1) > 0.1;
  if any(off)
    worst = find(off, 1);
    findings{end + 1} = sprintf(['the noise of %d scans summed is %.2f of sqrt(%d) times one ' ...
                                 'scan''s: the board does not sum its scans as it should; check ' ...
                                 'its set-up and firmware before measuring'], counts(worst), ...
                                h.noise_growth(worst), counts(worst));
  end
end

function print_health(h, noise, params, sw_khz)
  fprintf('velkora_health at SF %g MHz, SW %.6g kHz, from %d pairs of noise values\n', ...
          params.SF, sw_khz, noise.samples);
  fprintf('  noise        %.4g and %.4g counts per scan; growth %.3f, %.3f, %.3f for 1, 4, 16 scans\n', ...
          h.noise_counts, h.noise_growth);
  fprintf('  DC offset    %.1f and %.1f counts per scan (+- %.2g)\n', h.dc_counts, ...
          max(h.dc_sd_counts));
  fprintf('  quadrature   gain %.4f, phase %.2f deg: image rejection %.1f dB\n', h.iq_gain, ...
          h.iq_phase_deg, h.image_rejection_db);
  if isnan(h.ringdown_counts) && ~isnan(h.sample_line_hz)
    fprintf('  ring-down    not measured: a sample is in the probe\n');
  elseif h.ringdown_counts == 0
    fprintf('  ring-down    none above the noise %.4g us after the pulse\n', h.trans_time_us);
  else
    fprintf('  ring-down    %.4g counts per scan, tau %.3g us: under the noise after %.4g us\n', ...
            h.ringdown_counts, h.ringdown_tau_us, h.trans_time_us);
  end
  if isnan(h.scan_period_ratio)
    fprintf('  scan clock   not timed\n');
  else
    fprintf('  scan clock   %.5f of the programmed period (%.5f to %.5f)\n', ...
            h.scan_period_ratio, h.scan_period_bound);
  end
  for k = 1:numel(h.notes)
    fprintf('  note: %s\n', h.notes{k});
  end
  if isempty(h.findings) && isnan(h.sample_line_hz)
    fprintf('  no findings: a healthy receiver\n');
  elseif isempty(h.findings)
    fprintf('  no findings in what could be measured with a sample in the probe\n');
  end
  for k = 1:numel(h.findings)
    fprintf('  finding: %s\n', h.findings{k});
  end
end

function u = ideal_receiver_frame(fid, scans, dc_counts, gain, phase_deg)
  % A FID as an ideal receiver would have read it: the DC offset and the imbalance undone.
  % fid        first + i*second, the sum of scans scans
  % dc_counts  1-by-2, the DC offset per scan of each channel
  % gain, phase_deg  the second channel's gain and phase error against
  %            the first
  %
  % The receiver reads first = Re u, second = g Im(e^(i phi) u), then adds
  % the offset of every scan; so Re u = first and
  % Im u = (second / g - sin(phi) first) / cos(phi). Noise that was
  % circular before the mixers is circular again, of the first channel's
  % standard deviation in both parts.
  first = real(fid) - scans * dc_counts(1);
  second = imag(fid) - scans * dc_counts(2);
  u = first + 1i * (second / gain - sind(phase_deg) * first) / cosd(phase_deg);
end
