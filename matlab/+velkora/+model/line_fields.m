function F = line_fields(s, a, gauss, C_aa, C_ss, C_as, sw_hz, delay_s)
%LINE_FIELDS The figures of fitted lines from their poles and amplitudes, with their standard errors.
%   F = velkora.model.line_fields(s, a, gauss, C_aa, C_ss, C_as, sw_hz, delay_s)
%
%   s, a       each line's pole per sample and complex amplitude at the
%              first sample, columns
%   gauss      each line's Gaussian decay per sample squared (0 for a
%              Lorentzian line: velkora.model.voigt_columns)
%   C_aa, C_ss the variances of a and of s, C_as their covariance
%   sw_hz      the spectral width; delay_s the time from the end of the
%              pulse to the first sample
%
%   F has the line fields of velkora.model.fid_lines, in its order:
%   offset_hz, fwhm_hz, amplitude, amplitude0 (back at the end of the
%   pulse, where a Voigt line's Gaussian envelope has its top), phase_deg,
%   offset_sd_hz and fwhm_sd_hz (from C_ss alone: a Lorentzian's offset
%   and decay are known alike), amplitude_sd, amplitude0_sd, phase_sd_deg,
%   significance, s.
%
%   Example:
%     F = velkora.model.line_fields(s, a, zeros(size(s)), C_aa, C_ss, C_as, 50e3, 150e-6);

  D = delay_s * sw_hz;
  back = exp(-s * D + gauss * D ^ 2);
  amplitude0 = a .* back;
  % d amplitude0 = back*d a - D*amplitude0*d s.
  g_a = back;
  g_s = -D * amplitude0;
  var0 = abs(g_a) .^ 2 .* C_aa + abs(g_s) .^ 2 .* C_ss + 2 * real(conj(g_a) .* C_as .* g_s);
  F = struct();
  F.offset_hz = imag(s) * sw_hz / (2 * pi);
  F.fwhm_hz = -real(s) * sw_hz / pi;
  F.amplitude = a;
  F.amplitude0 = amplitude0;
  F.phase_deg = angle(amplitude0) * 180 / pi;
  F.offset_sd_hz = sqrt(C_ss) * sw_hz / (2 * pi);
  F.fwhm_sd_hz = sqrt(C_ss) * sw_hz / pi;
  F.amplitude_sd = sqrt(C_aa);
  F.amplitude0_sd = sqrt(max(var0, 0));
  F.phase_sd_deg = F.amplitude0_sd ./ abs(amplitude0) * 180 / pi;
  F.significance = abs(a) ./ F.amplitude_sd;
  F.s = s;
end
