function L = velkora_lines(s, varargin)
%VELKORA_LINES The lines of a processed spectrum from a model of the FID, each with its standard error.
%   L = velkora_lines(s)
%   L = velkora_lines(s, 'MinSNR', 10)
%   L = velkora_lines(s, 'NoiseRegion', [10 12])
%
%   s is a spectrum of velkora_process, which fits a model to the FID: a
%   sum of exponentially damped lines (Lorentzians in the spectrum) and a
%   constant (the receiver's offset), with the probe's ring-down (a fast
%   decay at 0 Hz) apart. Where the data call for it a line is a Voigt
%   line instead, a Lorentzian times a Gaussian decay from the pulse, as
%   a magnet that is not uniform gives: chosen line by line by how well
%   each fits (Schwarz's criterion), where the Lorentzians alone would
%   split the line or leave a misfit around it. There is no cap on the
%   number of lines.
%   The lines are read from that fit, not from the spectrum's bins: each
%   with its standard error (the Cramer-Rao bound, with the noise taken
%   from what the fit leaves). Lines that overlap are fitted together;
%   lines 1.5 widths apart are told apart when their SNR allows it.
%
%   A spectrum without that fit (s.model), as velkora_read_jcamp reads
%   one from a file, is taken back to the FID behind it and fitted the
%   same way: its phases (s.phase0_deg, s.phase1_deg, 0 in another
%   program's file) undone, transformed back, the FID's own samples kept
%   (params.num_points of them in a file of velkora_write_jcamp; in
%   another program's, up to where a zero-filled tail starts, or the
%   whole window), the line broadening s.lb_hz undone, velkora_process's
%   back prediction undone when the spectrum holds it. A spectrum with a
%   real part alone is taken for that of a causal FID, which then lasts
%   half its window at most. Each snr is against s.noise_rms (a file's
%   own, or that of its quietest stretch; the noise the fit leaves when
%   s has none).
%   Where more than 32 lines stand above the noise in the spectrum of that
%   FID (a crowded spectrum, as another program's of a compound often
%   is), it is fitted region by region instead, in a time that grows
%   with the number of lines rather than its square: its lines are
%   picked, the strongest first; cut into regions of 8 lines
%   at most, each over the bins within 4 widths of its lines; each
%   region's bins fitted (the lines' exact spectra and a straight
%   baseline), the tails of all other lines taken away; the lines looked
%   for again in what the fits leave, the regions fitted again until none
%   is found. Such lines are Lorentzians (a line that is not is marked
%   misfit: velkora:poorFit), with no ring-down and no back prediction;
%   each one's standard errors are its region's fit's, with the noise that
%   fit leaves. Fewer lines, as in a spectrum of velkora_process written
%   and read back, are fitted as one FID, as above.
%   The lines and their standard errors are then as for the
%   spectrum processed: for one of
%   velkora_process written to a file and read back, the same to far
%   inside their standard errors. For another program's spectrum, trust
%   them less:
%     - its phase and truncation are whatever that program made them: a
%       first-order phase the file does not name moves the FID's start
%       off the window's first sample (its first samples go to the end of
%       the window, or spread over both ends), which the fit passes over
%       as ring-down at best; each line's phase_deg carries it; amplitude
%       is the FID's at the first sample transformed, in that program's
%       units;
%     - a spectrum already apodised (a window other than an exponential
%       one named in lb_hz), baseline-corrected, or cut out of a wider
%       one, is no longer the transform of damped lines: widths,
%       amplitudes and their errors are then off, by how much the fit
%       cannot tell;
%     - the noise is what the fit leaves over the window: a file's
%       rounding, or values interpolated between points, are not the
%       noise of a measurement.
%
%   L is a struct array, strongest line first (0-by-1 when there is none),
%   with the fields
%     offset_hz     the line's offset from SF, Hz
%     ppm           its shift, on the ppm axis of s
%     height        its top in real(s.spectrum) once absorptive (in the
%                   units of s.spectrum), with the line broadening and
%                   the zero-filling of s
%     fwhm_hz       its full width at half height, Hz (line broadening
%                   included); of a Voigt line of Lorentzian width fL and
%                   Gaussian width fG, 0.5346*fL + sqrt(0.2166*fL^2 + fG^2)
%     gauss_fwhm_hz the Gaussian width fG, Hz (0 for a Lorentzian line)
%     t2star_ms     1000/(pi*width), ms, the width that of the line
%                   without the line broadening
%     integral      its area in the absorption spectrum, in the units of
%                   s.spectrum times Hz: sw_hz/2 times its FID amplitude at
%                   the start of the spectrum's time axis (with the back
%                   prediction of velkora_process, the pulse's effective
%                   centre; without, the first sample), with the sign the
%                   line has in the absorption spectrum: an inverted line
%                   (a difference spectrum) reads negative
%     snr           height / (2*s.noise_rms)
%     amplitude     its FID amplitude extrapolated back to the end of the
%                   pulse, in counts summed over the scans, signed as
%                   integral: the amount to compare between lines whatever
%                   their widths and the transient time
%     phase_deg     its phase at the end of the pulse, degrees
%     offset_sd_hz, fwhm_sd_hz, amplitude_sd, integral_sd
%                   the standard errors of offset_hz, fwhm_hz, amplitude
%                   and integral; NaN where the fit does not hold (below)
%     edge          true for a line the receiver's filter no longer
%                   passes flat: its half-height points reach beyond
%                   0.4*sw_hz from the spectrum's centre (SF in a
%                   spectrum of velkora_process; the carrier, the middle
%                   of the window, in another program's), where the
%                   filter starts to fall
%                   (its amount then reads low, its shape is no longer the
%                   model's); velkora:edgeLine names such lines
%   Every line reported has a width and an SNR above 0; a height above 0
%   (the size of its top, whatever its sign); an integral and an
%   amplitude of the sign of the line in the absorption spectrum (the
%   strongest is positive: velkora_process phases it so).
%
%   Options (name-value pairs, names in any case):
%     'MinSNR'   the least snr of a line reported (default 10). The fit
%                keeps only lines 6 standard errors strong, so noise
%                alone gives no line whatever MinSNR.
%     'NoiseRegion'  [lo hi], ppm: a region free of signal; the noise
%                behind each snr is then its rms (real part, a straight
%                baseline taken out), as a spectroscopist reads it
%                (default [] : s.noise_rms)
%
%   How far to trust them: the standard errors hold while the model holds
%   (over repeated noise the truth lies within 2 of them about 95 % of the
%   time). Where what the fit leaves around a line stands above the noise
%   (a shape neither Lorentzian nor Voigt: a line whose frequency drifts,
%   a filter's edge), the warning velkora:poorFit names the offsets and
%   those lines' standard errors are NaN: their figures are rough. What
%   else breaks it:
%     - lines closer than about a width apart at low SNR are fitted as one
%       line, of their summed area and a width between, a Voigt line when
%       that fits them better;
%     - a phase or timing the model does not know (a receiver filter's
%       delay) does not change offsets, widths or amplitudes, but the
%       phase_deg of each line then carries it.
%   A line whose FID is cut off by the window (T2 longer than the
%   acquisition) is fitted in the time domain: its width and T2* hold,
%   with larger errors the longer it lasts beyond the window.
%
%   Warnings: velkora:edgeLine (lines in the filter's edge, above),
%   velkora:poorFit (a fit that does not hold, above).
%
%   Errors: velkora:badParameter (s is not a spectrum of velkora_process,
%   its model is not velkora_process's, its f_hz without a model is not
%   evenly spaced, a bad option).
%
%   Example:
%     s = velkora_process(velkora_measure(), 'ZeroFill', 65536);
%     L = velkora_lines(s, 'MinSNR', 20);
%     fprintf('%8.1f Hz  %6.2f ppm  FWHM %.2f +- %.2f Hz  amplitude %.4g +- %.2g\n', ...
%             [[L.offset_hz]; [L.ppm]; [L.fwhm_hz]; [L.fwhm_sd_hz]; [L.amplitude]; [L.amplitude_sd]]);
%
%   See also velkora_process, velkora_measure, velkora_read_jcamp.

  caller = 'velkora_lines';
  velkora.check.required_inputs(nargin, {'s', 'a spectrum of velkora_process'}, caller);
  s = velkora.check.processed_spectrum(s, caller, 8);
  options = velkora.check.options(varargin, struct('MinSNR', 10, 'NoiseRegion', []), caller);
  min_snr = velkora.check.number(options.MinSNR, 'MinSNR', caller, 0, true);
  noise_region = velkora.check.noise_region(options.NoiseRegion, caller);
  if isfield(s, 'model')
    model = checked_model(s, caller);
  else
    % The spectrum's own noise, where it has one (a file's, or that of
    % its quietest stretch): the fit's is raised by what it leaves out.
    [model, fit_noise_rms] = model_of_spectrum(s, caller);
    if ~(isnumeric(s.noise_rms) && isscalar(s.noise_rms) && s.noise_rms > 0)
      s.noise_rms = fit_noise_rms;
    end
  end
  if ~isempty(noise_region)
    s.noise_rms = velkora.spectrum.region_noise_rms(s, noise_region, caller);
  end

  model = with_voigt_fields(model);
  sw_hz = model.sw_hz;
  m = numel(model.s);
  r = numel(model.ringdown.s);
  covariance = model.covariance;
  C_aa = real(diag(covariance(2:m + 1, 2:m + 1)));
  C_ss = real(diag(covariance(m + r + 2:2 * m + r + 1, m + r + 2:2 * m + r + 1)));
  C_as = diag(covariance(2:m + 1, m + r + 2:2 * m + r + 1));
  broadened = model.s - pi * s.lb_hz / sw_hz;
  % The amplitude at the start of the spectrum's time axis and its error:
  % d(a*exp(-D*s)) = exp(-D*s)*da - D*a*exp(-D*s)*ds.
  D = 0;
  if model.back_prediction
    D = model.samples_before;
  end
  shown = model.amplitude .* exp(-D * broadened);
  g_a = exp(-D * broadened);
  g_s = -D * shown;
  shown_sd = sqrt(max(abs(g_a) .^ 2 .* C_aa + abs(g_s) .^ 2 .* C_ss + ...
                      2 * real(conj(g_a) .* C_as .* g_s), 0));
  height = velkora.spectrum.line_heights(abs(model.amplitude), abs(shown), real(broadened), ...
                        model.points, model.samples_before, model.back_prediction, model.gauss, ...
                        model.delay_s * sw_hz);
  snr = height / (2 * s.noise_rms);
  taken = find(snr >= min_snr & height > 0);
  [~, order] = sort(height(taken), 'descend');
  taken = taken(order);

  offset_hz = model.offset_hz(taken);
  gauss_hz = model.gauss_fwhm_hz(taken);
  fwhm_hz = velkora.model.voigt_fwhm(model.fwhm_hz(taken), gauss_hz);
  [broadened_hz, broadened_sd_hz] = velkora.model.voigt_fwhm(model.fwhm_hz(taken) + s.lb_hz, ...
      gauss_hz, model.fwhm_sd_hz(taken), model.gauss_fwhm_sd_hz(taken), ...
      model.fwhm_gauss_cov_hz2(taken));
  % A fit that does not hold has no standard errors to give.
  misfit = model.misfit(taken);
  offset_sd_hz = model.offset_sd_hz(taken);
  amplitude_sd = model.amplitude0_sd(taken);
  integral_sd = shown_sd(taken) * sw_hz / 2;
  offset_sd_hz(misfit) = NaN;
  broadened_sd_hz(misfit) = NaN;
  amplitude_sd(misfit) = NaN;
  integral_sd(misfit) = NaN;
  % The sign each line has in the phased absorption spectrum: the angle
  % of its amplitude at the start of the phase's time axis, less
  % phase0_deg (as angles: no overflow however far back).
  phased_deg = angle(model.amplitude) * 180 / pi - ...
               model.samples_before * imag(broadened) * 180 / pi - s.phase0_deg;
  signs = 1 - 2 * (cosd(phased_deg(taken)) < 0);
  % The receiver's filter is centred on the carrier, the middle of the
  % window: SF in a spectrum of velkora_process, not in another program's.
  centre_hz = s.f_hz(floor(numel(s.f_hz) / 2) + 1);
  edge = abs(offset_hz - centre_hz) + fwhm_hz / 2 > 0.4 * sw_hz;
  hz_to_ppm = (s.ppm(end) - s.ppm(1)) / max(s.f_hz(end) - s.f_hz(1), realmin);
  if numel(s.ppm) < 2
    hz_to_ppm = 1 / s.sf_mhz;
  end
  L = struct('offset_hz', num2cell(offset_hz), ...
             'ppm', num2cell(s.ppm(1) + (offset_hz - s.f_hz(1)) * hz_to_ppm), ...
             'height', num2cell(height(taken)), ...
             'fwhm_hz', num2cell(broadened_hz), ...
             'gauss_fwhm_hz', num2cell(gauss_hz), ...
             't2star_ms', num2cell(1000 ./ (pi * fwhm_hz)), ...
             'integral', num2cell(signs .* abs(shown(taken)) * sw_hz / 2), ...
             'snr', num2cell(snr(taken)), ...
             'amplitude', num2cell(signs .* abs(model.amplitude0(taken))), ...
             'phase_deg', num2cell(model.phase_deg(taken)), ...
             'offset_sd_hz', num2cell(offset_sd_hz), ...
             'fwhm_sd_hz', num2cell(broadened_sd_hz), ...
             'amplitude_sd', num2cell(amplitude_sd), ...
             'integral_sd', num2cell(integral_sd), ...
             'edge', num2cell(edge));
  L = reshape(L, [], 1);
  if any(edge)
    warning('velkora:edgeLine', ['%s: the line(s) at %s Hz reach beyond 0.4 of the spectral ' ...
            'width (%g Hz) from the spectrum''s centre, where the receiver''s filter no longer ' ...
            'passes them flat: their amounts read low; put them nearer SF or widen SW'], caller, ...
            mat2str(offset_hz(edge)', 6), sw_hz);
  end
  if any(misfit)
    reach = max(2 * fwhm_hz(misfit), 4 * sw_hz / model.points);
    ranges = sprintf('%.1f to %.1f Hz, ', merged_ranges(offset_hz(misfit) - reach, ...
                                                       offset_hz(misfit) + reach)');
    warning('velkora:poorFit', ['%s: the fit leaves more than the noise from %s: the lines ' ...
            'there are not the model''s (damped Lorentzian or Voigt lines); their standard ' ...
            'errors are NaN, and their figures only rough'], caller, ranges(1:end - 2));
  end
end

function ranges = merged_ranges(low, high)
  % The intervals [low high] joined where they overlap, by their start.
  [low, order] = sort(low(:));
  high = high(order);
  ranges = [low(1), high(1)];
  for j = 2:numel(low)
    if low(j) <= ranges(end, 2)
      ranges(end, 2) = max(ranges(end, 2), high(j));
    else
      ranges(end + 1, :) = [low(j), high(j)]; %#ok<AGROW>
    end
  end
end

function model = with_voigt_fields(model)
  % A model fitted before lines could be Voigt lines is all Lorentzian,
  % and held.
  m = numel(model.s);
  for name = {'gauss', 'gauss_fwhm_hz', 'gauss_fwhm_sd_hz', 'fwhm_gauss_cov_hz2'}
    if ~isfield(model, name{1})
      model.(name{1}) = zeros(m, 1);
    end
  end
  if ~isfield(model, 'misfit')
    model.misfit = false(m, 1);
  end
  if ~isfield(model, 'delay_s')
    model.delay_s = 0;
  end
end

function model = checked_model(s, caller)
  % The fit velkora_process keeps in s.model, with the fields read here.
  needed = {'s', 'offset_hz', 'fwhm_hz', 'amplitude', 'amplitude0', 'phase_deg', ...
            'offset_sd_hz', 'fwhm_sd_hz', 'amplitude0_sd', 'covariance', 'ringdown', ...
            'sw_hz', 'points', 'back_prediction', 'samples_before'};
  if ~(isfield(s, 'model') && isstruct(s.model) && isscalar(s.model) && ...
       all(isfield(s.model, needed)))
    error('velkora:badParameter', ['%s: the spectrum''s model is not the fit of its FID ' ...
          'that velkora_process keeps'], caller);
  end
  model = s.model;
end

function [model, noise_rms] = model_of_spectrum(s, caller)
  % The model of the FID behind a spectrum that carries none: the fit velkora_process would keep.
  % s is a spectrum (velkora.check.processed_spectrum, 8 points or more) without the field
  % model, as velkora_read_jcamp gives it: of velkora_write_jcamp, or of
  % another program. Its spectrum is taken back to the FID and fitted as
  % velkora_process fits a measurement (velkora.model.fid_lines):
  %   1. a spectrum with a real part alone gets the imaginary part of a
  %      causal FID: its transform back, doubled from the second sample
  %      to the middle of the window, nothing after (so its FID can last
  %      half the window at most);
  %   2. the phases s carries are undone (velkora_process's convention:
  %      phase0_deg + phase1_deg*f_hz/sw_hz, sw_hz from the spacing of
  %      f_hz) and the spectrum transformed back, its bin at
  %      floor(points/2) + 1 taken for offset 0 (SF for a spectrum of
  %      velkora_process);
  %   3. the FID measured is the first params.num_points samples (the
  %      FID's length before zero-filling, as velkora_write_jcamp keeps
  %      it); without it, the samples up to where a zero-filled tail
  %      starts (16 samples or more below a hundredth of the noise that
  %      noise_rms implies), else the whole window;
  %   4. the line broadening s.lb_hz is undone on it (over the samples
  %      it multiplies by 1000 at most: the rounding of a file must not
  %      grow past the noise; the later ones are left out of the fit);
  %   5. it is fitted with velkora.model.fid_lines, the time from the end of the pulse
  %      to the first sample from params as velkora_process takes it
  %      (velkora.spectrum.first_sample_delay_s: 0 when unknown); or,
  %      where more than 32 lines stand above the noise, region by region
  %      with velkora.model.region_lines (then no back prediction is
  %      looked for: 6. is passed over);
  %   6. velkora_process's back prediction (velkora.spectrum.predicted_samples and
  %      velkora.spectrum.predicted_rest: the lines' samples before the first placed at
  %      the end of the window, a smooth term for the fraction of a
  %      sample, the first point at the start counted half) is made from
  %      the fit, taken away and the FID fitted again, until the fit
  %      holds still. Whether s was predicted is not recorded with it: the
  %      one of the two fits whose model leaves less in the window (the
  %      measured samples against the model, the rest against nothing,
  %      Akaike's penalty for the components each fits) is kept.
  % For a spectrum of velkora_process written to a file and read back,
  % the data are the same but for the file's rounding, and so is the fit.
  %
  % model      the fields of s.model of velkora_process (see velkora.model.fid_lines),
  %            offset_hz from the offset of the bin taken for 0, with
  %            back_prediction (true when the spectrum was found
  %            predicted) and samples_before (phase1_deg/360)
  % noise_rms  the noise of real(s.spectrum) from the fit's residual:
  %            its noise per sample and channel through the line
  %            broadening's weights over the measured samples, as
  %            velkora_process gives it
  %
  % Errors: velkora:badParameter (f_hz not evenly spaced: no transform of
  % an FID).
  points = numel(s.spectrum);
  f_hz = double(s.f_hz);
  spacing = (f_hz(end) - f_hz(1)) / (points - 1);
  if any(abs(diff(f_hz) - spacing) > 1e-3 * spacing)
    error('velkora:badParameter', ['%s: the spectrum''s f_hz is not evenly spaced: it is no ' ...
          'transform of an FID to fit'], caller);
  end
  sw_hz = spacing * points;
  f_ref = f_hz(floor(points / 2) + 1);
  spectrum = double(s.spectrum);
  limit = points;
  if ~any(imag(spectrum))
    y = ifft(ifftshift(real(spectrum)));
    limit = ceil(points / 2);
    y(2:limit) = 2 * y(2:limit);
    y(limit + 1:end) = 0;
    spectrum = fftshift(fft(y));
  end
  y = ifft(ifftshift(spectrum .* exp((1i * pi / 180) * (s.phase0_deg + ...
                                                          s.phase1_deg * f_hz / sw_hz))));
  n = measured_points(s, y, limit);
  decay = pi * s.lb_hz / sw_hz;
  fitted = n;
  if decay > 0
    fitted = min(n, floor(log(1000) / decay) + 1);
  end
  undo = exp(decay * (0:fitted - 1)');
  delay_s = velkora.spectrum.first_sample_delay_s(s.params, s.phase1_deg, sw_hz);
  samples_before = s.phase1_deg / 360;

  % A crowded spectrum is fitted region by region; the others as a whole.
  model = velkora.model.region_lines(y(1:fitted) .* undo, sw_hz, delay_s, ...
                                     struct('min_lines', 33));
  crowded = ~isempty(model);
  if ~crowded
    model = velkora.model.fid_lines(y(1:fitted) .* undo, sw_hz, delay_s);
  end
  predicted = false;
  if ~crowded && ~isempty(model.s) && abs(samples_before) <= 1000
    as_measured = left_over(model, y, undo, n);
    fit = model;
    for pass = 1:6
      before = fit;
      z = y - prediction(fit, s, f_hz - f_ref, sw_hz, decay, samples_before);
      fit = velkora.model.fid_lines(z(1:fitted) .* undo, sw_hz, delay_s);
      if held_still(before, fit)
        break;
      end
    end
    if ~isempty(fit.s) && left_over(fit, z, undo, n) + penalty(fit, model) < ...
                          as_measured + penalty(model, model)
      model = fit;
      predicted = true;
    end
  end
  model.offset_hz = model.offset_hz + f_ref;
  model.back_prediction = predicted;
  model.samples_before = samples_before;
  weights = n;
  if decay > 0
    weights = expm1(-2 * decay * n) / expm1(-2 * decay);
  end
  noise_rms = model.noise_sd * sqrt(weights);
end

function n = measured_points(s, y, limit)
  % The FID's own samples: params.num_points when it says, else up to a
  % zero-filled tail, else all that may hold one.
  n = limit;
  if isfield(s.params, 'num_points')
    value = s.params.num_points;
    if isnumeric(value) && isscalar(value) && isreal(value) && value == round(value) && ...
       value >= 8 && value < limit
      n = double(value);
      return;
    end
  end
  % A noise of noise_rms in the spectrum is noise_rms^2/points per sample
  % at least; a zero-filled tail holds the file's rounding alone.
  if s.noise_rms > 0
    power = real(y(1:n)) .^ 2 + imag(y(1:n)) .^ 2;
    last = find(power > 1e-4 * s.noise_rms ^ 2 / numel(y), 1, 'last');
    if ~isempty(last) && n - last >= 16 && last >= 8
      n = last;
    end
  end
end

function T = prediction(fit, s, f_hz, sw_hz, decay, samples_before)
  % What velkora_process's back prediction of the lines of fit adds to
  % the transform back of the spectrum, its phases undone.
  points = numel(f_hz);
  broadened = fit.s - decay;
  at_start = fit.amplitude .* exp(-samples_before * broadened);
  added = velkora.spectrum.predicted_rest(f_hz, sw_hz, fit.amplitude, broadened, samples_before, at_start);
  if isscalar(added)
    added = repmat(added, points, 1);
  end
  T = ifft(ifftshift(added .* exp((1i * pi / 180) * s.phase1_deg * double(s.f_hz) / sw_hz)));
  [k, values] = velkora.spectrum.predicted_samples(fit.amplitude, broadened, samples_before);
  at = mod(k, points) + 1;
  T(at) = T(at) + values;
end

function total = left_over(fit, y, undo, n)
  % What the model leaves of the measured samples (its line broadening
  % undone) and all the window holds after them.
  fitted = numel(undo);
  residual = y(1:fitted) .* undo - velkora.model.model_samples(fit, fitted);
  total = sum(real(residual) .^ 2 + imag(residual) .^ 2) + ...
          sum(real(y(n + 1:end)) .^ 2 + imag(y(n + 1:end)) .^ 2);
end

function cost = penalty(fit, reference)
  % Akaike's: twice the real parameters of the fit, in the residual's
  % units (the noise per channel squared): a model with more components
  % (a ring-down fitted to a first point that is not the lines') must
  % leave that much less to be taken.
  parameters = 2 * (2 * (numel(fit.s) + numel(fit.ringdown.s)) + 1);
  cost = 2 * parameters * reference.noise_sd ^ 2;
end

function still = held_still(before, after)
  % The same lines, none moved by a hundredth of its standard errors.
  still = numel(before.s) == numel(after.s) && ~isempty(after.s) && ...
          all(abs(after.offset_hz - before.offset_hz) <= 0.01 * after.offset_sd_hz) && ...
          all(abs(after.fwhm_hz - before.fwhm_hz) <= 0.01 * after.fwhm_sd_hz) && ...
          all(abs(after.amplitude - before.amplitude) <= 0.01 * after.amplitude_sd);
end
