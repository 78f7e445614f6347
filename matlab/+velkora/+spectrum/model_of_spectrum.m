function [model, noise_rms] = model_of_spectrum(s, caller)
%MODEL_OF_SPECTRUM The model of the FID behind a spectrum that carries none: the fit velkora_process would keep.
%   [model, noise_rms] = velkora.spectrum.model_of_spectrum(s, caller)
%
%   s is a spectrum (velkora.check.spectrum, 8 points or more) without the field
%   model, as velkora_read_jcamp gives it: of velkora_write_jcamp, or of
%   another program. Its spectrum is taken back to the FID and fitted as
%   velkora_process fits a measurement (velkora.model.fid_lines):
%     1. a spectrum with a real part alone gets the imaginary part of a
%        causal FID: its transform back, doubled from the second sample
%        to the middle of the window, nothing after (so its FID can last
%        half the window at most);
%     2. the phases s carries are undone (velkora_process's convention:
%        phase0_deg + phase1_deg*f_hz/sw_hz, sw_hz from the spacing of
%        f_hz) and the spectrum transformed back, its bin at
%        floor(points/2) + 1 taken for offset 0 (SF for a spectrum of
%        velkora_process);
%     3. the FID measured is the first params.num_points samples (the
%        FID's length before zero-filling, as velkora_write_jcamp keeps
%        it); without it, the samples up to where a zero-filled tail
%        starts (16 samples or more below a hundredth of the noise that
%        noise_rms implies), else the whole window;
%     4. the line broadening s.lb_hz is undone on it (over the samples
%        it multiplies by 1000 at most: the rounding of a file must not
%        grow past the noise; the later ones are left out of the fit);
%     5. it is fitted with velkora.model.fid_lines, the time from the end of the pulse
%        to the first sample from params as velkora_process takes it
%        (velkora.spectrum.first_sample_delay_s: 0 when unknown);
%     6. velkora_process's back prediction (velkora.spectrum.predicted_samples and
%        velkora.spectrum.predicted_rest: the lines' samples before the first placed at
%        the end of the window, a smooth term for the fraction of a
%        sample, the first point at the start counted half) is made from
%        the fit, taken away and the FID fitted again, until the fit
%        holds still. Whether s was predicted is not recorded with it: the
%        one of the two fits whose model leaves less in the window (the
%        measured samples against the model, the rest against nothing,
%        Akaike's penalty for the components each fits) is kept.
%   For a spectrum of velkora_process written to a file and read back,
%   the data are the same but for the file's rounding, and so is the fit.
%
%   model      the fields of s.model of velkora_process (see velkora.model.fid_lines),
%              offset_hz from the offset of the bin taken for 0, with
%              back_prediction (true when the spectrum was found
%              predicted) and samples_before (phase1_deg/360)
%   noise_rms  the noise of real(s.spectrum) from the fit's residual:
%              its noise per sample and channel through the line
%              broadening's weights over the measured samples, as
%              velkora_process gives it
%
%   Errors: velkora:badParameter (f_hz not evenly spaced: no transform of
%   an FID).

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

  model = velkora.model.fid_lines(y(1:fitted) .* undo, sw_hz, delay_s);
  predicted = false;
  if ~isempty(model.s) && abs(samples_before) <= 1000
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
  model = fit.dc + velkora.model.damped_columns(fit.s, 0, fitted) * fit.amplitude;
  if ~isempty(fit.ringdown.s)
    model = model + velkora.model.damped_columns(fit.ringdown.s, 0, fitted) * fit.ringdown.amplitude;
  end
  residual = y(1:fitted) .* undo - model;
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
