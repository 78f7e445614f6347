% The board room's own units, against the simulated board: the decimation
% the receiver chooses (read back from the width ExciteAcquire reports),
% and a run's expected length worked out by hand.
%
%   octave-cli test_board.m <module folder>
1;

% The decimation the simulated board chose, from the width ExciteAcquire
% printed (six decimals: enough to tell whole decimations apart).
function decimation = reported_decimation(adc_mhz, sw_khz)
  report = evalc(sprintf('ExciteAcquire(1024, 21.3, %.17g, 10, 20, 0.1, 1, 0, 0, %.17g, 0.5, ''hard'')', ...
                         sw_khz, adc_mhz));
  HaltBoard();
  width = regexp(report, 'Actual SW used is +([^ ]+) kHz', 'tokens', 'once');
  decimation = NaN;
  if ~isempty(width)
    decimation = round(adc_mhz * 1000 / str2double(width{1}));
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
setenv('VELKORA_SIM_SPEEDUP', '1e9');

%% The decimation: adc_freq (MHz), SW (kHz) and what the receiver chooses,
%% worked out by hand: 75000/50; 75000/33 = 2272.7; 100/8 = 12.5, a tie,
%% to the even 12; 100/(100/13.5) = 13.5 to 14; 75000/1e6 under the
%% floor of 4; 75000/0.001 over the ceiling of 65535; no width at all.
cases = {75, 50, 1500; 75, 33, 2273; 0.1, 8, 12; 0.1, 100 / 13.5, 14; 75, 1e6, 4; ...
         75, 0.001, 65535; 75, 0, 65535; 75, -5, 65535; 75, NaN, 65535};
for k = 1:rows(cases)
  [adc_mhz, sw_khz, expected] = cases{k, :};
  got = velkora.board.receiver_decimation(struct('adc_freq', adc_mhz, 'SW', sw_khz));
  check(isequal(got, expected), 'adc %g MHz, SW %g kHz: decimation %g, not %g', adc_mhz, ...
        sw_khz, got, expected);
  if sw_khz > 0
    board = reported_decimation(adc_mhz, sw_khz);
    check(isequal(got, board), 'adc %g MHz, SW %g kHz: %g, the board chose %g', adc_mhz, ...
          sw_khz, got, board);
  end
end

%% A run's length: 4 scans of a 10 us pulse, 20 us transient, 1024 points
%% at 75 MHz / 1500 (20.48 ms) and 0.1 s delay, after 3 us of lead-in:
%% 3e-6 + 4 * (30e-6 + 0.02048 + 0.1) = 0.482043 s; with the report's
%% acquisition time of 10 ms instead, 3e-6 + 4 * 0.11003 = 0.440123 s.
params = struct('num_points', 1024, 'adc_freq', 75, 'SW', 50, 'num_scans', 4, ...
                'pulse_time', 10, 'trans_time', 20, 'repetition_delay', 0.1);
check(abs(velkora.board.expected_run_seconds(params) - 0.482043) < 1e-12, ...
      'expected run: %.9f s', velkora.board.expected_run_seconds(params));
check(abs(velkora.board.expected_run_seconds(params, 10) - 0.440123) < 1e-12, ...
      'expected run with the report''s time: %.9f s', velkora.board.expected_run_seconds(params, 10));

finish_checks('board room');
