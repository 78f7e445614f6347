% The model of a FID on its own, on data made here by separate
% computations: the closed-form sums of the Gram matrix against sums
% taken sample by sample, the two-table products against exp() of every
% sample, the least-squares solver (velkora.model.fit_poles) against the poles the data
% were made with and its Gram matrix against J'*J formed here, the linear
% solve for fixed poles (velkora.model.line_amplitudes) against a backslash solve, and
% velkora.model.fid_lines on lines, a ring-down and noise alone.
%
%   octave-cli test_model.m <module folder>
1;

% The damped exponentials exp(s_j*k) at the samples k, made the plain way.
function E = plain_columns(s, k)
  E = exp(k(:) * reshape(s, 1, []));
end

% A FID of lines given by offset (Hz), width (Hz) and complex amplitude,
% a constant and complex Gaussian noise of sd sigma per channel.
function y = made_fid(n, sw_hz, offset_hz, fwhm_hz, amplitude, dc, sigma)
  k = (0:n - 1)';
  y = dc + sigma * complex(randn(n, 1), randn(n, 1));
  for j = 1:numel(offset_hz)
    y = y + amplitude(j) * exp(k * (2i * pi * offset_hz(j) - pi * fwhm_hz(j)) / sw_hz);
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
randn('state', 26);
rand('state', 26);

%% velkora.model.damped_sums: k^m*exp(L*k) summed over first..n-1, against the plain sums,
%% for exponents from 0 to far off, on both sides of the switch between
%% the series and the closed forms (|L|*count = 1).
n = 3000;
for first = [0 25]
  k = (first:n - 1)';
  count = n - first;
  L = [0, -1e-9, 1e-7i, -0.3 / count + 0.2i / count, -0.99 / count, -1.01 / count, ...
       2i / count, -2e-3 + 0.5i, -0.7 - 3i, -1e-4 + 2.9i, -25];
  [S0, S1, S2] = velkora.model.damped_sums(L, first, n);
  for j = 1:numel(L)
    e = exp(L(j) * k);
    expected = [sum(e), sum(k .* e), sum(k .^ 2 .* e)];
    got = [S0(j), S1(j), S2(j)];
    err = max(abs(got - expected) ./ max(abs(expected), 1e-300));
    check(err < 1e-9, 'velkora.model.damped_sums, first %d, L = %s: relative error %.3g', first, ...
          num2str(L(j)), err);
  end
end
[S0, S1, S2] = velkora.model.damped_sums([0 -1; -2 -3], 0, 10);
check(isequal(size(S0), [2 2]) && isequal(size(S2), [2 2]), 'velkora.model.damped_sums keeps the shape');

%% velkora.model.damped_columns, velkora.model.damped_signal, velkora.model.damped_adjoint against exp() of every
%% sample, with a count that fills the last block and one that does not.
s = [complex(-1e-4, 0.3); complex(-2e-3, -2.5); complex(-1.3, 0.01); complex(0, 3.1)];
a = [1 + 2i; -0.5i; 3; 0.25 - 0.75i];
for setting = {{0, 4096}, {25, 4096}, {7, 1000}}
  [first, n] = setting{1}{:};
  k = (first:n - 1)';
  E = plain_columns(s, k);
  Y = complex(randn(numel(k), 2), randn(numel(k), 2));
  blocks = velkora.model.damped_blocks(s, first, n);
  err = [norm(velkora.model.damped_columns(s, first, n) - E, 'fro') / norm(E, 'fro'), ...
         norm(velkora.model.damped_signal(blocks, a) - E * a) / norm(E * a), ...
         norm(velkora.model.damped_adjoint(blocks, Y) - E' * Y, 'fro') / norm(E' * Y, 'fro')];
  check(all(err < 1e-11), 'first %d of %d: columns, times, adjoint off by %s', first, n, ...
        mat2str(err, 3));
end

%% velkora.model.solve_hermitian: a singular system (two equal columns) gives finite
%% numbers and no warning.
lastwarn('');
E = plain_columns([complex(-1e-3, 0.2); complex(-1e-3, 0.2)], (0:99)');
[x, inverse] = velkora.model.solve_hermitian(E' * E, E' * ones(100, 1));
check(all(isfinite(x)) && all(isfinite(inverse(:))) && isempty(lastwarn()), ...
      'a singular system: %s, warning "%s"', mat2str(x, 3), lastwarn());
A = [4, 1 - 1i; 1 + 1i, 3];
b = [1; 2i];
[x, inverse] = velkora.model.solve_hermitian(A, b);
check(norm(x - A \ b) < 1e-12 && norm(inverse - inv(A)) < 1e-12, 'a regular system');

%% velkora.model.fit_poles: noise-free data of three lines and a constant, the fit
%% started a third of a width and 30 % of the decay off, returns the poles
%% the data were made with; its Gram matrix is J'*J of the model's
%% derivatives formed here.
n = 4096;
sw_hz = 10000;
offset_hz = [-1200; 300; 330];
fwhm_hz = [8; 5; 12];
amplitude = [1000; 500i; -300 + 100i];
y = made_fid(n, sw_hz, offset_hz, fwhm_hz, amplitude, 20 - 5i, 0);
truth = (2i * pi * offset_hz - pi * fwhm_hz) / sw_hz;
start = (2i * pi * (offset_hz + fwhm_hz / 3) - pi * 1.3 * fwhm_hz) / sw_hz;
fit = velkora.model.fit_poles(y, start, 0, struct('tolerance', 1e-12, 'max_iterations', 100));
check(max(abs(fit.s - truth)) < 1e-9 && max(abs(fit.amplitude - amplitude)) < 1e-6 && ...
      abs(fit.dc - (20 - 5i)) < 1e-6, 'noise-free fit: poles off by %.3g, amplitudes by %.3g', ...
      max(abs(fit.s - truth)), max(abs(fit.amplitude - amplitude)));
k = (0:n - 1)';
E = plain_columns(fit.s, k);
J = [ones(n, 1), E, (k .* E) .* fit.amplitude.'];
check(norm(fit.gram - J' * J, 'fro') / norm(J' * J, 'fro') < 1e-9, 'Gram matrix off J''*J by %.3g', ...
      norm(fit.gram - J' * J, 'fro') / norm(J' * J, 'fro'));
% From sample 10 on, the same.
fit = velkora.model.fit_poles(y, start, 10, struct('tolerance', 1e-12, 'max_iterations', 100));
check(max(abs(fit.s - truth)) < 1e-9 && numel(fit.residual) == n - 10, ...
      'noise-free fit from sample 10: poles off by %.3g', max(abs(fit.s - truth)));
% A pole that would grow is held at the least decay asked for.
y = made_fid(n, sw_hz, 100, -0.5, 1000, 0, 0);
fit = velkora.model.fit_poles(y, (2i * pi * 100 - pi * 2) / sw_hz, 0, struct('min_decay', 1e-5));
check(abs(real(fit.s) + 1e-5) < 1e-12, 'a growing line held at decay %.3g', -real(fit.s));

%% velkora.model.line_amplitudes: the amplitudes and constant of a backslash solve made
%% here, and the covariance sigma^2*inv(G'*G) for a given sigma.
n = 2048;
y = made_fid(n, sw_hz, offset_hz, fwhm_hz, amplitude, 20 - 5i, 3);
s = (2i * pi * offset_hz - pi * fwhm_hz) / sw_hz;
G = [ones(n, 1), plain_columns(s, (0:n - 1)')];
expected = G \ y;
A = velkora.model.line_amplitudes(y, sw_hz, offset_hz, fwhm_hz, 1e-4, struct('noise_sd', 3));
covariance = 9 * inv(G' * G);
check(norm([A.dc; A.amplitude] - expected) < 1e-9 * norm(expected), 'velkora.model.line_amplitudes: %s', ...
      mat2str([A.dc; A.amplitude], 4));
check(norm(A.covariance - covariance, 'fro') < 1e-8 * norm(covariance, 'fro'), ...
      'velkora.model.line_amplitudes: covariance');
back = exp(-s * 1e-4 * sw_hz);
check(norm(A.amplitude0 - A.amplitude .* back) < 1e-9 * norm(A.amplitude0) && ...
      norm(A.amplitude0_sd - sqrt(real(diag(covariance(2:end, 2:end)))) .* abs(back)) < ...
      1e-8 * norm(A.amplitude0_sd), 'velkora.model.line_amplitudes: back at the end of the pulse');
A = velkora.model.line_amplitudes(y, sw_hz, offset_hz, fwhm_hz, 0);
check(abs(A.noise_sd / 3 - 1) < 0.05, 'velkora.model.line_amplitudes: noise %.3f, not 3', A.noise_sd);

%% velkora.model.fid_lines: two lines, a constant and a ring-down of 0.7 samples at the
%% start; the ring-down apart, the lines at their truths within 4
%% standard errors; the noise within 5 %.
n = 8192;
sw_hz = 20000;
offset_hz = [-3000; 1500];
fwhm_hz = [10; 4];
amplitude = [2000 * exp(0.4i); 800];
y = made_fid(n, sw_hz, offset_hz, fwhm_hz, amplitude, 30 + 40i, 20);
y = y + 5e5 * exp(-(0:n - 1)' / 0.7);
F = velkora.model.fid_lines(y, sw_hz, 0);
check(numel(F.offset_hz) == 2 && numel(F.ringdown.s) >= 1, ...
      'velkora.model.fid_lines: %d lines at %s Hz and %d ring-down components', numel(F.offset_hz), ...
      mat2str(F.offset_hz', 6), numel(F.ringdown.s));
if numel(F.offset_hz) == 2
  check(all(abs(F.offset_hz - offset_hz) < 4 * F.offset_sd_hz) && ...
        all(abs(F.fwhm_hz - fwhm_hz) < 4 * F.fwhm_sd_hz) && ...
        all(abs(F.amplitude - amplitude) < 4 * sqrt(2) * F.amplitude_sd), ...
        'velkora.model.fid_lines: offsets %s, widths %s, amplitudes %s', mat2str(F.offset_hz', 6), ...
        mat2str(F.fwhm_hz', 4), mat2str(F.amplitude.', 4));
end
check(abs(F.noise_sd / 20 - 1) < 0.05 && abs(F.dc - (30 + 40i)) < 4 * sqrt(2) * F.dc_sd, ...
      'velkora.model.fid_lines: noise %.2f, dc %s', F.noise_sd, num2str(F.dc));

%% velkora.model.fid_lines on noise alone: no line in 100 FIDs, with a constant or not,
%% and the noise within 5 %.
false_lines = 0;
worst = 0;
for trial = 1:100
  y = made_fid(2048, sw_hz, [], [], [], (trial > 50) * (100 - 50i), 7);
  F = velkora.model.fid_lines(y, sw_hz, 0);
  false_lines = false_lines + numel(F.offset_hz);
  worst = max(worst, abs(F.noise_sd / 7 - 1));
end
check(false_lines == 0 && worst < 0.05, 'noise alone: %d lines in 100 FIDs, noise off by %.3f', ...
      false_lines, worst);

%% Lorentzian lines are neither Voigt lines nor misfits, however strong:
%% 40 FIDs of a line 1e5 times the noise, a pair 1.2 widths apart and a
%% weak line (SNR about 30) give no Gaussian part and no misfit.
n = 8192;
sw_hz = 20000;
offset_hz = [-4000; 1500; 1500 + 1.2 * 6; 6000];
fwhm_hz = [3; 6; 6; 10];
amplitude = [2e6 * exp(1i); 3000; 2000i; 40];
voigt = 0;
misfits = 0;
for trial = 1:40
  y = made_fid(n, sw_hz, offset_hz, fwhm_hz, amplitude, 5 - 2i, 20);
  F = velkora.model.fid_lines(y, sw_hz, 1e-4);
  voigt = voigt + nnz(F.gauss > 0);
  misfits = misfits + nnz(F.misfit);
end
check(voigt == 0 && misfits == 0, 'Lorentzian lines: %d Voigt lines and %d misfits in 40 FIDs', ...
      voigt, misfits);

%% line_misfit around the band's ends and 0 Hz, where its window wraps:
%% white noise (sd 3) misfits at no line, and a residual line of 40 times
%% the noise in one bin misfits the line whose window holds it, for lines
%% from just below 0 Hz to both ends of the band; the noise read back
%% within 5 %.
n = 4096;
sw_hz = 10000;
bin_hz = sw_hz / n;
k = (0:n - 1)';
offset_hz = [-0.4 * bin_hz; 0; 3 * bin_hz; sw_hz / 2 - bin_hz; -sw_hz / 2 + 2 * bin_hz; 1234];
fwhm_hz = [8 * bin_hz; 2 * bin_hz; 0.5; 5; 5; 3];
noise = 3 * complex(randn(n, 1), randn(n, 1));
[misfit, ~, sigma] = velkora.model.line_misfit(noise, sw_hz, offset_hz, fwhm_hz);
check(~any(misfit) && abs(sigma / 3 - 1) < 0.05, 'line_misfit on noise: %s, noise %.3f', ...
      mat2str(misfit'), sigma);
for j = 1:numel(offset_hz)
  bump = noise + 40 * 3 * exp(2i * pi * round(offset_hz(j) / bin_hz) * k / n);
  misfit = velkora.model.line_misfit(bump, sw_hz, offset_hz, fwhm_hz);
  check(misfit(j), 'line_misfit: a misfit at %.2f Hz not seen (%s)', offset_hz(j), mat2str(misfit'));
end

%% velkora.model.kth_smallest against sorting, for k at both ends and
%% between, with ties, in a row and in a column.
for values = {[5 1 4 1 3], [2; 2; 2], -[0.5 7 1e-300 3 3 9]', 42}
  v = values{1};
  sorted = sort(v(:));
  for k = unique([1, ceil(numel(v) / 2), numel(v)])
    check(velkora.model.kth_smallest(v, k) == sorted(k), 'kth_smallest(%s, %d)', mat2str(v), k);
  end
end

finish_checks('model room');
