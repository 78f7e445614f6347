% The spectrum room's axes: each bin's offset from SF in fftshift order
% and each sample's time, worked out by hand, and the bin where a tone's
% transform peaks lying at the tone's own offset.
%
%   octave-cli test_spectrum.m <module folder>
1;

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});

%% Even and odd point counts, by hand: SF's bin is floor(n/2) + 1.
[f_hz, t] = velkora.spectrum.offsets_and_times(4, 1000);
check(isequal(f_hz, [-500; -250; 0; 250]) && isequal(t, [0; 1; 2; 3] / 1000), ...
      'n = 4: f_hz %s, t %s', mat2str(f_hz'), mat2str(t'));
f_hz = velkora.spectrum.offsets_and_times(5, 1000);
check(isequal(f_hz, [-400; -200; 0; 200; 400]), 'n = 5: f_hz %s', mat2str(f_hz'));
check(isequal(size(velkora.spectrum.offsets_and_times(1, 1000)), [1 1]), 'n = 1: not one bin');

%% A tone on a bin peaks where the axis says, for both parities and both
%% signs: bin 3 above SF and the lowest bin below it, with 8 and 9 points
%% at 1 kHz.
for n = [8 9]
  for bin = [3, -floor(n / 2)]
    [f_hz, t] = velkora.spectrum.offsets_and_times(n, 1000);
    tone_hz = bin * 1000 / n;
    [~, peak] = max(abs(fftshift(fft(exp(2i * pi * tone_hz * t)))));
    check(abs(f_hz(peak) - tone_hz) < 1e-9, 'n = %d: a tone at %g Hz peaks at %g Hz', n, ...
          tone_hz, f_hz(peak));
  end
end

finish_checks('spectrum room');
