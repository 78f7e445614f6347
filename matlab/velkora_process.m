function s = velkora_process(m, varargin)
%VELKORA_PROCESS Turn a measurement into a phased spectrum on a ppm axis, through a model of its FID.
%   s = velkora_process(m)
%   s = velkora_process(m, 'LineBroadening', 1, 'ZeroFill', 65536, ...
%                       'Phase', 'auto', 'Reference', [0 0], 'DCCorrection', true, ...
%                       'BackPrediction', true, 'NoiseRegion', [10 12])
%
%   m is a measurement of velkora_measure. Its FID is first fitted with a
%   model (see velkora_lines): a sum of exponentially damped lines plus a
%   constant, the receiver's DC offset, and the probe's ring-down (a
%   component at 0 Hz that dies away within a few samples) apart; a line
%   that a field not uniform over the sample broadens is a Voigt line
%   (see velkora_lines). The constant
%   and the ring-down are taken away, the FID is multiplied by
%   exp(-pi*LineBroadening*t), zero-filled and Fourier transformed, and
%   the spectrum is phased so that its real part is the absorption
%   spectrum:
%
%     spectrum = fftshift(fft(fid - dc - ringdown, ZeroFill)) .* ...
%                exp(-1i*pi/180*(phase0_deg + phase1_deg*f_hz/sw_hz)) + ...
%                predicted start (see 'BackPrediction')
%
%   phase0_deg is the phase at SF (0 Hz), phase1_deg the phase that grows
%   across the whole spectral width sw_hz (a line at +sw_hz/2 gets
%   phase0_deg + phase1_deg/2). A signal that starts tau seconds before the
%   first sample needs phase1_deg = 360*tau*sw_hz.
%
%   Options (name-value pairs, names in any case):
%     'LineBroadening'  Hz, 0 or more (default 0): exponential line
%                       broadening, added to every line's width
%     'ZeroFill'        the number of points transformed: a whole number
%                       from the FID's to 2^24 (default the FID's)
%     'Phase'           'auto' (default) or [phase0_deg phase1_deg].
%                       'auto' takes phase1_deg from the time between the
%                       pulse and the first sample: the transient time
%                       plus the pulse's own delay, for a 90 degree pulse
%                       2/pi of a hard one, 0.514 of a sinc one (for a
%                       small flip angle 1/2 of either: a 45 degree hard
%                       pulse of 10 us leaves 2 degrees per 5 kHz from
%                       the strongest line); and
%                       phase0_deg from the fit, so that the strongest
%                       line (the highest) is absorptive and positive (the
%                       transmit phase and a receiver's phase are phased
%                       away with it)
%     'Reference'       [offset_hz ppm] (default [0 0]): the line at
%                       offset_hz from SF has the shift ppm
%     'DCCorrection'    true (default) or false: take the model's constant
%                       (the receiver's offset) and ring-down away first.
%                       The constant is fitted with the lines, so a line
%                       near 0 Hz keeps its signal.
%     'BackPrediction'  true (default) or false: the FID starts
%                       phase1_deg/360 samples after the time the phase
%                       refers to, and a first-order phase alone leaves a
%                       roll of the baseline for the missing start. With
%                       true the lines' FID over that gap is predicted
%                       back from the model and its spectrum added, the
%                       first point at the start counted half: the lines
%                       then stand on a flat baseline at 0. false gives
%                       the formula above without that term (as does a
%                       start more than 1000 samples away).
%     'NoiseRegion'     [lo hi], ppm (default []): a region free of
%                       signal; noise_rms is then its rms (see below)
%
%   Fields of s:
%     f_hz        ZeroFill-by-1 offsets from SF, Hz, ascending
%     ppm         ref_ppm + (f_hz - ref_offset_hz)/sf_mhz, same size
%     spectrum    the phased complex spectrum (see above); real(spectrum)
%                 is the absorption spectrum
%     phase0_deg, phase1_deg  the phases applied
%     lb_hz       the line broadening applied, Hz
%     sf_mhz      SF of the measurement, MHz
%     noise_rms   the rms noise of real(spectrum): the noise per sample
%                 and channel that the fit leaves, through the line
%                 broadening's weights (see velkora_lines for the
%                 signal-to-noise ratio). It does not depend on how many
%                 lines there are or where. With 'NoiseRegion': the rms
%                 of real(spectrum) over that region, a straight baseline
%                 taken out, as a spectroscopist reads the noise
%     dc          the receiver's offset, the model's constant: complex,
%                 counts per sample summed over the scans (taken away
%                 with 'DCCorrection' true)
%     model       the fit of the FID that velkora_lines reads: the lines'
%                 offsets, widths, amplitudes and their covariance, the
%                 ring-down, the noise
%     params, started, driver  the measurement's ('' for started and
%                 driver when the measurement holds none)
%     scans, cycle, wait_s, note, toolbox  the measurement's record (see
%                 velkora_measure; [] or '' when it holds none)
%
%   The automatic phase trusts the pulse program's timing: on the board a
%   receiver filter that delays the signal leaves a first-order error that
%   grows with the distance from the strongest line. Check lines far from
%   it by eye, or give 'Phase' by hand.
%
%   Errors: velkora:badParameter (m is not a measurement, its params.SF is
%   not a finite number above 0, its pulse_time or trans_time is not one
%   of 0 or more when the phase is automatic, an option that is unknown or
%   out of range, a ZeroFill shorter than the FID or longer than 2^24
%   points, an SF and a Reference that give no finite ppm axis, a call
%   without m).
%
%   Example:
%     m = velkora_measure(struct('num_scans', 16));
%     s = velkora_process(m, 'LineBroadening', 1, 'ZeroFill', 65536);
%     plot(s.ppm, real(s.spectrum)); set(gca, 'XDir', 'reverse')
%
%   See also velkora_measure, velkora_lines, velkora_write_jcamp, velkora_plot.

  caller = 'velkora_process';
  velkora.check.required_inputs(nargin, {'m', 'a measurement of velkora_measure'}, caller);
  m = velkora.check.measurement(m, caller);
  defaults = struct('LineBroadening', 0, 'ZeroFill', [], 'Phase', 'auto', ...
                    'Reference', [0 0], 'DCCorrection', true, 'BackPrediction', true, ...
                    'NoiseRegion', []);
  options = velkora.check.options(varargin, defaults, caller);
  n = numel(m.fid);
  lb_hz = velkora.check.number(options.LineBroadening, 'LineBroadening', caller, 0);
  points = checked_zero_fill(options.ZeroFill, n, caller);
  phases = checked_phase(options.Phase, caller);
  reference = checked_pair(options.Reference, 'Reference', '[offset_hz ppm]', caller);
  dc_correction = velkora.check.flag(options.DCCorrection, 'DCCorrection', caller);
  back_prediction = velkora.check.flag(options.BackPrediction, 'BackPrediction', caller);
  noise_region = velkora.check.noise_region(options.NoiseRegion, caller);
  sf_mhz = measurement_number(m.params, 'SF', caller);
  if ~(sf_mhz > 0)
    error('velkora:badParameter', '%s: the measurement''s params.SF must be above 0 (MHz)', caller);
  end
  sw_hz = 1000 * m.sw_khz;
  % The ppm axis at both ends of the band: finite there, finite between.
  ends_ppm = [-sw_hz, sw_hz] * (0.5 / sf_mhz) + (reference(2) - reference(1) / sf_mhz);
  if ~all(isfinite(ends_ppm))
    error('velkora:badParameter', ['%s: SF %g MHz and the Reference [%g %g] give no finite ' ...
          'ppm axis'], caller, sf_mhz, reference(1), reference(2));
  end
  if isempty(phases)
    phase1_deg = 360 * time_before_first_sample(m.params, caller) * sw_hz;
  else
    phase1_deg = phases(2);
  end
  % The lines, the constant and the ring-down as a model of the FID, the
  % amplitudes also back at the end of the pulse (the transient time
  % before the first sample).
  delay_s = velkora.spectrum.first_sample_delay_s(m.params, phase1_deg, sw_hz);
  model = velkora.model.fid_lines(m.fid, sw_hz, delay_s);

  fid = double(m.fid);
  if dc_correction
    fid = fid - model.dc;
    if ~isempty(model.ringdown.s)
      fid = fid - velkora.model.damped_columns(model.ringdown.s, 0, n) * model.ringdown.amplitude;
    end
  end
  if lb_hz > 0
    fid = fid .* exp((-pi * lb_hz / sw_hz) * (0:n - 1)');
  end
  % The lines' poles with the line broadening, and their amplitudes at
  % the start of the phase's time axis, phase1_deg/360 samples before the
  % first sample.
  samples_before = phase1_deg / 360;
  broadened = model.s - pi * lb_hz / sw_hz;
  % Predicted back over at most 1000 samples: a line then grows by
  % exp(500) at most, however broad; a start further off is no FID's.
  predicting = back_prediction && ~isempty(model.s) && abs(samples_before) <= 1000;
  at_start = zeros(size(model.amplitude));
  if predicting
    at_start = model.amplitude .* exp(-samples_before * broadened);
  end
  % Offsets from -sw/2 up: for an even count, turning every other point
  % of the transform's window over shifts the spectrum by half its bins
  % as fftshift would, without a copy of the long spectrum; the FID's own
  % points are turned before the zero-filling, the rest of the window
  % being zeros. The lines' FID at the whole samples before the first
  % (velkora.spectrum.predicted_samples) goes in at the end of the
  % transform's window, where the transform puts sample -1, -2, ...,
  % turned as the window's points there.
  even = mod(points, 2) == 0;
  if even
    fid(2:2:n) = -fid(2:2:n);
  end
  if predicting
    [k, before] = velkora.spectrum.predicted_samples(model.amplitude, broadened, samples_before);
    at = mod(k, points) + 1;
    if even
      before = before .* (1 - 2 * mod(at - 1, 2));
    end
    if points > n
      fid(points) = 0;
    end
    fid(at) = fid(at) + before;
  end
  if even
    raw = fft(fid, points);
  else
    raw = fftshift(fft(fid, points));
  end
  % Both axes in as few passes over their points as can be: ppm from f_hz
  % with one multiply and one add (equal to the form in the help but for
  % rounding).
  f_hz = velkora.spectrum.offsets_and_times(points, sw_hz);

  if isempty(phases)
    phase0_deg = strongest_line_phase(model, at_start, broadened, samples_before, n, ...
                                      predicting);
  else
    phase0_deg = phases(1);
  end
  to_rad = -pi / 180;
  turn = exp(to_rad * 1i * phase0_deg);
  spectrum = raw .* linear_phase(to_rad * (phase0_deg + phase1_deg * f_hz(1) / sw_hz), ...
                                 to_rad * phase1_deg / points, points);
  if predicting
    % The rest is linear in the amplitudes: turned with them, not after.
    spectrum = spectrum + velkora.spectrum.predicted_rest(f_hz, sw_hz, turn * model.amplitude, ...
                                                          broadened, samples_before, turn * at_start);
  end
  model.back_prediction = predicting;
  model.samples_before = samples_before;

  s = struct();
  s.f_hz = f_hz;
  s.ppm = f_hz * (1 / sf_mhz) + (reference(2) - reference(1) / sf_mhz);
  s.spectrum = spectrum;
  s.phase0_deg = phase0_deg;
  s.phase1_deg = phase1_deg;
  s.lb_hz = lb_hz;
  s.sf_mhz = sf_mhz;
  % The noise per channel of the FID, through the line broadening's
  % weights, in real(spectrum): their squares exp(-2*pi*lb_hz*k/sw_hz),
  % k < n, summed.
  weights = n;
  if lb_hz > 0
    weights = expm1((-2 * pi * lb_hz / sw_hz) * n) / expm1(-2 * pi * lb_hz / sw_hz);
  end
  s.noise_rms = model.noise_sd * sqrt(weights);
  if ~isempty(noise_region)
    s.noise_rms = velkora.spectrum.region_noise_rms(s, noise_region, caller);
  end
  s.dc = model.dc;
  s.model = model;
  s.params = m.params;
  [s.started, s.driver, note, toolbox] = velkora.record.text_fields(m, 'started', 'driver', ...
                                                                     'note', 'toolbox');
  s = with_record(s, m, note, toolbox);
end

function points = checked_zero_fill(value, n, caller)
  % [] (the default) is the FID's own length; any other empty value ({},
  % '') is a mistake. 2^24 points (a spectrum of 256 MiB) is as many as
  % a session should be asked to hold: 1e9 would exhaust the memory and
  % 1e300 is no index at all.
  most = 2 ^ 24;
  if isa(value, 'double') && isempty(value)
    points = n;
    return;
  end
  points = velkora.check.number(value, 'ZeroFill', caller);
  if points ~= round(points) || points < n || points > most
    error('velkora:badParameter', ['%s: option ZeroFill must be a whole number of points ' ...
          'from the FID''s %d to %d, not %g'], caller, n, most, points);
  end
end

function phases = checked_phase(value, caller)
  % [] for 'auto', else the two phases in degrees.
  if ischar(value) && strcmpi(value, 'auto')
    phases = [];
  else
    phases = checked_pair(value, 'Phase', '''auto'' or [phase0_deg phase1_deg]', caller);
  end
end

function pair = checked_pair(value, name, form, caller)
  if ~(isnumeric(value) && isreal(value) && numel(value) == 2 && all(isfinite(value(:))))
    error('velkora:badParameter', '%s: option %s must be %s', caller, name, form);
  end
  pair = double(value(:)');
end

function value = measurement_number(params, name, caller)
  value = [];
  if isfield(params, name)
    value = params.(name);
  end
  if ~(velkora.check.is_finite_scalar(value) && value >= 0)
    error('velkora:badParameter', '%s: the measurement''s params.%s is not a number, 0 or more', ...
          caller, name);
  end
  value = double(value);
end

function delay_s = time_before_first_sample(params, caller)
  % From the pulse's effective centre to the opening of the window. A hard
  % pulse of flip angle theta acts as if it were all at tan(theta/2)/theta
  % of its length before its end: 2/pi at 90 degrees (1/2 for small
  % angles). A 90 degree pulse of ExciteAcquire's sinc table turns the
  % phase of a line close to, not quite, in proportion to its offset: as
  % if from 0.514 of its length before its end, within 6 degrees over the
  % band it excites (1/2 for small angles, as any symmetric pulse).
  pulse_us = measurement_number(params, 'pulse_time', caller);
  transient_us = measurement_number(params, 'trans_time', caller);
  if isfield(params, 'shape') && ischar(params.shape) && strcmpi(params.shape, 'sinc')
    pulse_delay_us = 0.514 * pulse_us;
  else
    pulse_delay_us = 2 * pulse_us / pi;
  end
  delay_s = 1e-6 * (transient_us + pulse_delay_us);
end

function phase0_deg = strongest_line_phase(model, at_start, broadened, samples_before, n, ...
                                         predicted)
  % The phase that makes the strongest line (the highest in the
  % spectrum) absorptive and positive: the angle of its amplitude at the
  % start of the phase's time axis; 0 without a line.
  phase0_deg = 0;
  if isempty(model.s)
    return;
  end
  height = velkora.spectrum.line_heights(abs(model.amplitude), abs(at_start), real(broadened), n, ...
                        samples_before, predicted, model.gauss, model.delay_s * model.sw_hz);
  [~, j] = max(height);
  % The angle of a*z^-D, as angles: no overflow however far back.
  phase0_deg = (angle(model.amplitude(j)) - samples_before * imag(broadened(j))) * 180 / pi;
  phase0_deg = mod(phase0_deg + 180, 360) - 180;
end

function ramp = linear_phase(start_rad, step_rad, points)
  % exp(1i*(start_rad + step_rad*(0:points-1)')) from two short tables:
  % index j*block + r is the product of the entries for j and for r.
  block = ceil(sqrt(points));
  within = exp(1i * (start_rad + step_rad * (0:block - 1)'));
  across = exp(1i * (step_rad * block) * (0:ceil(points / block) - 1));
  ramp = within * across;
  if numel(ramp) == points
    ramp = reshape(ramp, points, 1);
  else
    ramp = reshape(ramp(1:points), points, 1);
  end
end

function s = with_record(s, m, note, toolbox)
  % The fields of velkora_measure that say how a measurement was made
  % (scans: the total of every run; cycle; wait_s; note; toolbox: the
  % version of these functions), from m and its texts. A field m lacks,
  % as in a measurement made before they existed, becomes [] (numbers) or
  % '' (texts): unknown.
  for name = {'scans', 'cycle', 'wait_s'}
    s.(name{1}) = [];
    if isfield(m, name{1})
      s.(name{1}) = m.(name{1});
    end
  end
  s.note = note;
  s.toolbox = toolbox;
end
