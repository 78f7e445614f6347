function s = velkora_process(m, varargin)
%VELKORA_PROCESS Turn a measurement into a phased spectrum on a ppm axis.
%   s = velkora_process(m)
%   s = velkora_process(m, 'LineBroadening', 1, 'ZeroFill', 65536, ...
%                       'Phase', 'auto', 'Reference', [0 0], 'DCCorrection', true)
%
%   m is a measurement of velkora_measure. Its FID has the mean of its last
%   quarter (the receiver's offset) taken away, is multiplied by
%   exp(-pi*LineBroadening*t), zero-filled and Fourier transformed, and the
%   spectrum is phased so that its real part is the absorption spectrum:
%
%     spectrum = fftshift(fft(fid, ZeroFill)) .* ...
%                exp(-1i*pi/180*(phase0_deg + phase1_deg*f_hz/sw_hz))
%
%   phase0_deg is the phase at SF (0 Hz), phase1_deg the phase that grows
%   across the whole spectral width sw_hz (a line at +sw_hz/2 gets
%   phase0_deg + phase1_deg/2). A signal that starts tau seconds before the
%   first sample needs phase1_deg = 360*tau*sw_hz.
%
%   Options (name-value pairs, names in any case):
%     'LineBroadening'  Hz, 0 or more (default 0): exponential line
%                       broadening, added to every line's width
%     'ZeroFill'        the number of points transformed, at least the
%                       FID's (default the FID's)
%     'Phase'           'auto' (default) or [phase0_deg phase1_deg].
%                       'auto' takes phase1_deg from the time between the
%                       pulse and the first sample: the transient time
%                       plus the pulse's own delay, for a 90 degree pulse
%                       2/pi of a hard one, 0.514 of a sinc one (for a
%                       small flip angle 1/2 of either: a 45 degree hard
%                       pulse of 10 us leaves 2 degrees per 5 kHz from
%                       the strongest line); and
%                       phase0_deg from the data, so that the strongest
%                       line is absorptive and positive (the transmit
%                       phase and a receiver's phase are phased away
%                       with it)
%     'Reference'       [offset_hz ppm] (default [0 0]): the line at
%                       offset_hz from SF has the shift ppm
%     'DCCorrection'    true (default) or false: take the mean of the
%                       FID's last quarter away first
%
%   Fields of s:
%     f_hz        ZeroFill-by-1 offsets from SF, Hz, ascending
%     ppm         ref_ppm + (f_hz - ref_offset_hz)/sf_mhz, same size
%     spectrum    the phased complex spectrum (see above); real(spectrum)
%                 is the absorption spectrum
%     phase0_deg, phase1_deg  the phases applied
%     lb_hz       the line broadening applied, Hz
%     sf_mhz      SF of the measurement, MHz
%     noise_rms   the rms of real(spectrum) where there are no lines, after
%                 a parabola there is taken away (see velkora_lines for
%                 the signal-to-noise ratio)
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
%   Errors: velkora:badParameter (m is not a measurement, an option that
%   is unknown or out of range, a ZeroFill shorter than the FID).
%
%   Example:
%     m = velkora_measure(struct('num_scans', 16));
%     s = velkora_process(m, 'LineBroadening', 1, 'ZeroFill', 65536);
%     plot(s.ppm, real(s.spectrum)); set(gca, 'XDir', 'reverse')
%
%   See also velkora_measure, velkora_lines, velkora_write_jcamp, velkora_plot.

  caller = 'velkora_process';
  m = checked_measurement(m, caller);
  defaults = struct('LineBroadening', 0, 'ZeroFill', [], 'Phase', 'auto', ...
                    'Reference', [0 0], 'DCCorrection', true);
  options = read_options(varargin, defaults, caller);
  n = numel(m.fid);
  lb_hz = checked_number(options.LineBroadening, 'LineBroadening', caller, 0);
  points = checked_zero_fill(options.ZeroFill, n, caller);
  phases = checked_phase(options.Phase, caller);
  reference = checked_pair(options.Reference, 'Reference', '[offset_hz ppm]', caller);
  dc_correction = checked_flag(options.DCCorrection, 'DCCorrection', caller);
  sf_mhz = measurement_number(m.params, 'SF', caller);
  if isempty(phases)
    delay_s = time_before_first_sample(m.params, caller);
  end

  sw_hz = 1000 * m.sw_khz;
  fid = double(m.fid);
  if dc_correction
    % The mean of the last quarter, as sum over count: mean() costs more
    % in checks than in adding.
    tail = floor(0.75 * n) + 1:n;
    fid = fid - sum(fid(tail)) / numel(tail);
  end
  if lb_hz > 0
    fid = fid .* exp((-pi * lb_hz / sw_hz) * (0:n - 1)');
  end
  % Offsets from -sw/2 up: for an even count, turning every other point
  % over shifts the spectrum by half its bins as fftshift would, without
  % a copy of the long spectrum.
  first = floor(points / 2);
  if mod(points, 2) == 0
    fid(2:2:end) = -fid(2:2:end);
    raw = fft(fid, points);
  else
    raw = fftshift(fft(fid, points));
  end
  % Both axes in as few passes over their points as can be: the bin
  % numbers counted from SF's bin, then one multiply; ppm from f_hz with
  % one multiply and one add (equal to the form in the help but for
  % rounding).
  f_hz = (-first:points - 1 - first)' * (sw_hz / points);
  % Bins at the FID's own spacing carry independent noise.
  own_bins = 1:max(1, floor(points / n)):points;

  if isempty(phases)
    phase1_deg = 360 * delay_s * sw_hz;
    phase0_deg = strongest_line_phase(raw, f_hz, own_bins, sw_hz, n, phase1_deg);
  else
    phase0_deg = phases(1);
    phase1_deg = phases(2);
  end
  to_rad = -pi / 180;
  spectrum = raw .* linear_phase(to_rad * (phase0_deg + phase1_deg * f_hz(1) / sw_hz), ...
                                 to_rad * phase1_deg / points, points);

  s = struct();
  s.f_hz = f_hz;
  s.ppm = f_hz * (1 / sf_mhz) + (reference(2) - reference(1) / sf_mhz);
  s.spectrum = spectrum;
  s.phase0_deg = phase0_deg;
  s.phase1_deg = phase1_deg;
  s.lb_hz = lb_hz;
  s.sf_mhz = sf_mhz;
  s.noise_rms = baseline_noise_rms(spectrum(own_bins));
  s.params = m.params;
  s.started = text_field(m, 'started');
  s.driver = text_field(m, 'driver');
  s = with_record(s, m);
end

function points = checked_zero_fill(value, n, caller)
  if isempty(value)
    points = n;
    return;
  end
  points = checked_number(value, 'ZeroFill', caller);
  if points ~= round(points) || points < n
    error('velkora:badParameter', ['%s: option ZeroFill must be a whole number of points, ' ...
          'at least the FID''s %d'], caller, n);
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
  if ~(isnumeric(value) && isscalar(value) && isreal(value) && isfinite(value) && value >= 0)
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

function phase0_deg = strongest_line_phase(raw, f_hz, own_bins, sw_hz, n, phase1_deg)
  % The phase that makes the strongest line's centre real and positive,
  % once the first-order phase is applied there. The peak is looked for
  % at the FID's own spacing, then among the bins around it.
  coarse = raw(own_bins);
  [~, peak] = max(real(coarse) .^ 2 + imag(coarse) .^ 2);
  step = own_bins(min(2, end)) - own_bins(1);
  around = max(1, own_bins(peak) - step):min(numel(raw), own_bins(peak) + step);
  [~, peak] = max(abs(raw(around)));
  peak = around(peak);
  near = upper_half(raw, peak);
  offset_hz = f_hz(peak);
  centre_value = raw(peak);
  if numel(near) >= 3
    [z, fitted] = line_pole(raw(near), exp((-2i * pi / sw_hz) * f_hz(near)), n);
    fitted_hz = angle(z) * sw_hz / (2 * pi);
    if isfinite(fitted) && fitted_hz >= f_hz(near(1)) && fitted_hz <= f_hz(near(end))
      offset_hz = fitted_hz;
      centre_value = fitted;
    end
  end
  phase0_deg = 180 / pi * angle(centre_value) - phase1_deg * offset_hz / sw_hz;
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

function near = upper_half(spectrum, peak)
  % The bins of the peak's upper half and one more on each side. The
  % magnitudes are taken over a window around the peak, four times wider
  % each time until it holds both ends of the upper half: a few vector
  % operations however broad the line, and abs() of a few bins only.
  points = numel(spectrum);
  half = abs(spectrum(peak)) / 2;
  reach = 16;
  while true
    window = (max(1, peak - reach):min(points, peak + reach))';
    % Below half, or NaN: where the upper half ends.
    below = window(~(abs(spectrum(window)) >= half));
    low = max([below(below < peak); 0]) + 1;
    high = min([below(below > peak); points + 1]) - 1;
    if (low > window(1) || window(1) == 1) && (high < window(end) || window(end) == points)
      break;
    end
    reach = 4 * reach;
  end
  near = (max(1, low - 1):min(points, high + 1))';
end

function text = text_field(m, name)
  text = '';
  if isfield(m, name) && ischar(m.(name))
    text = m.(name);
  end
end
