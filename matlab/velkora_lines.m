function L = velkora_lines(s, varargin)
%VELKORA_LINES The lines of a processed spectrum from a model of the FID, each with its standard error.
%   L = velkora_lines(s)
%   L = velkora_lines(s, 'MinSNR', 10)
%   L = velkora_lines(s, 'NoiseRegion', [10 12])
%
%   s is a spectrum of velkora_process, which fits a model to the FID: a
%   sum of exponentially damped lines (Lorentzians in the spectrum) and a
%   constant (the receiver's offset), with the probe's ring-down apart.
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
%   s has none). The lines and their standard errors are then as for the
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
%                   included)
%     t2star_ms     1000/(pi*(fwhm_hz - s.lb_hz)), ms
%     integral      its area in the absorption spectrum, in the units of
%                   s.spectrum times Hz: sw_hz/2 times its FID amplitude at
%                   the start of the spectrum's time axis (with the back
%                   prediction of velkora_process, the pulse's effective
%                   centre; without, the first sample)
%     snr           height / (2*s.noise_rms)
%     amplitude     its FID amplitude extrapolated back to the end of the
%                   pulse, in counts summed over the scans: the amount to
%                   compare between lines whatever their widths and the
%                   transient time
%     phase_deg     its phase at the end of the pulse, degrees
%     offset_sd_hz, fwhm_sd_hz, amplitude_sd, integral_sd
%                   the standard errors of offset_hz, fwhm_hz, amplitude
%                   and integral
%   Every line reported has a width, integral, amplitude and SNR above 0.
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
%   time). What breaks it:
%     - lines that are not Lorentzian (a shimmed-out or inhomogeneous
%       shape, a sinc pulse's distortion) are fitted by two or more lines,
%       and the errors of each understate how little the shape is known;
%     - lines closer than about a width apart at low SNR are fitted as one
%       line, of their summed area and a width between;
%     - more lines than the fit keeps (40): the weakest are left out, and
%       they raise the noise estimate and the errors of their neighbours;
%     - a phase or timing the model does not know (a receiver filter's
%       delay) does not change offsets, widths or amplitudes, but the
%       phase_deg of each line then carries it.
%   A line whose FID is cut off by the window (T2 longer than the
%   acquisition) is fitted in the time domain: its width and T2* hold,
%   with larger errors the longer it lasts beyond the window.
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
  s = velkora.check.spectrum(s, caller, 8);
  options = velkora.check.options(varargin, struct('MinSNR', 10, 'NoiseRegion', []), caller);
  min_snr = velkora.check.number(options.MinSNR, 'MinSNR', caller, 0, true);
  noise_region = velkora.check.noise_region(options.NoiseRegion, caller);
  if isfield(s, 'model')
    model = checked_model(s, caller);
  else
    % The spectrum's own noise, where it has one (a file's, or that of
    % its quietest stretch): the fit's is raised by what it leaves out.
    [model, fit_noise_rms] = velkora.spectrum.model_of_spectrum(s, caller);
    if ~(isnumeric(s.noise_rms) && isscalar(s.noise_rms) && s.noise_rms > 0)
      s.noise_rms = fit_noise_rms;
    end
  end
  if ~isempty(noise_region)
    s.noise_rms = velkora.spectrum.region_noise_rms(s, noise_region, caller);
  end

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
  height = velkora.spectrum.line_heights(abs(model.amplitude), abs(shown), real(broadened), model.points, ...
                        model.samples_before, model.back_prediction);
  snr = height / (2 * s.noise_rms);
  taken = find(snr >= min_snr & height > 0);
  [~, order] = sort(height(taken), 'descend');
  taken = taken(order);

  offset_hz = model.offset_hz(taken);
  fwhm_hz = model.fwhm_hz(taken);
  hz_to_ppm = (s.ppm(end) - s.ppm(1)) / max(s.f_hz(end) - s.f_hz(1), realmin);
  if numel(s.ppm) < 2
    hz_to_ppm = 1 / s.sf_mhz;
  end
  L = struct('offset_hz', num2cell(offset_hz), ...
             'ppm', num2cell(s.ppm(1) + (offset_hz - s.f_hz(1)) * hz_to_ppm), ...
             'height', num2cell(height(taken)), ...
             'fwhm_hz', num2cell(fwhm_hz + s.lb_hz), ...
             't2star_ms', num2cell(1000 ./ (pi * fwhm_hz)), ...
             'integral', num2cell(abs(shown(taken)) * sw_hz / 2), ...
             'snr', num2cell(snr(taken)), ...
             'amplitude', num2cell(abs(model.amplitude0(taken))), ...
             'phase_deg', num2cell(model.phase_deg(taken)), ...
             'offset_sd_hz', num2cell(model.offset_sd_hz(taken)), ...
             'fwhm_sd_hz', num2cell(model.fwhm_sd_hz(taken)), ...
             'amplitude_sd', num2cell(model.amplitude0_sd(taken)), ...
             'integral_sd', num2cell(shown_sd(taken) * sw_hz / 2));
  L = reshape(L, [], 1);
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
