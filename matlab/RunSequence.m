%RUNSEQUENCE Program the board for a pulse sequence from a table of events and start it.
%   RunSequence(num_points, SF, SW, repetition_delay, num_scans, tx_phase, ...
%               bypass_fir, adc_freq, amplitude, events)
%
%   Once per scan the board plays the events of the table in their order,
%   acquires num_points samples in the window and waits the repetition
%   delay; the received signal of all scans is summed on the board. The
%   board is set up exactly as ExciteAcquire sets it up. The command
%   returns as soon as the board runs: follow it with BoardState, read the
%   data with FetchSamples, stop it early with HaltBoard.
%
%   Inputs (all ten are needed; inputs 1 to 9 are read as ExciteAcquire
%   reads them: a number of any numeric class, a logical or a char counts
%   by its first element, the real part of a complex one):
%     num_points        points to acquire, 1 to 16384 (fractions are cut off)
%     SF                transmit frequency, MHz
%     SW                spectral width wanted, kHz; the receiver delivers
%                       the nearest width it can (see the printed report)
%     repetition_delay  wait at the end of each scan, seconds, 0 or more
%     num_scans         number of scans, at least 1 (fractions are cut off)
%     tx_phase          transmit phase of every pulse, degrees
%     bypass_fir        reported only; it changes nothing on the board
%     adc_freq          ADC clock of the board, MHz (75 on the standard board)
%     amplitude         transmit amplitude of every pulse, 0 to 1
%     events            N-by-3 double matrix, one row [code duration_us phase]
%                       per event, in the order the board plays them:
%                         [1 t 0]  a hard (rectangular) pulse of t us
%                         [2 t 0]  a sinc pulse of t us
%                         [0 t 0]  a wait of t us
%                         [3 0 0]  the acquisition window: num_points
%                                  samples at the spectral width used
%
%   Rules for events:
%     - the first event is a pulse (code 1 or 2);
%     - there is exactly one window, and it is the last event;
%     - a wait comes right before the window (the receiver's transient
%       time, as ExciteAcquire's trans_time);
%     - pulse and wait durations are at least 0.065 us and finite; the
%       window's duration is 0 (its length is the acquisition time);
%     - the third column, reserved for the pulse's phase, is 0.
%   Pulses may follow one another without a wait between them.
%
%   Outputs: none.
%
%   Printed: ExciteAcquire's report with the table of events in place of
%   pulse_time and trans_time, the driver library version, the spectral
%   width actually used and the acquisition time, then an empty line:
%     num_points  1024
%     SF=         21.300000 MHz
%     SW=         50.000000 kHz
%     events=     3
%     event 1=    hard pulse 10.000000 us
%     event 2=    wait 20.000000 us
%     event 3=    acquisition window
%     repetition_delay = 0.100000 s
%     ...
%     Acquisition time is 20.480000 ms
%
%   Errors: every refusal is a MATLAB error raised before the board is
%   touched, so the board keeps its previous run and data:
%     velkora:badParameter  fewer than ten inputs, an input that holds no
%                           number, or num_points, repetition_delay,
%                           num_scans, adc_freq or amplitude outside the
%                           limits ExciteAcquire checks
%     velkora:badEvents     an events table that breaks a rule above; the
%                           message names the row and what is wrong
%     velkora:rejected      the receiver's set-up left no acquisition
%                           window (printed as an "Error: " line, as
%                           ExciteAcquire prints it); the previous run and
%                           its data are gone and nothing is started
%
%   The one-pulse table [1 pulse_time 0; 0 trans_time 0; 3 0 0] (or 2 for
%   a sinc pulse) programs the board exactly as
%   ExciteAcquire(..., pulse_time, trans_time, ..., 'hard') does.
%
%   Example: inversion recovery, a 20 us inversion pulse, 50 ms of
%   recovery, a 10 us read pulse, 20 us for the receiver, then acquire:
%     events = [1 20 0; 0 50000 0; 1 10 0; 0 20 0; 3 0 0];
%     RunSequence(16384, 21.3, 50, 2, 1, 0, 0, 75, 1, events)
%     [status, scans] = BoardState     % scans done so far
%     [re, im] = FetchSamples;         % after the last scan
%   A Hahn echo with tau = 10 ms: 90 degrees, tau, 180 degrees; the echo's
%   top comes about tau after the 180 degree pulse, so a window of 512
%   points at 50 kHz (10.24 ms) that opens 5 ms earlier holds it near its
%   middle:
%     tau = 10000;                     % us
%     events = [1 10 0; 0 tau 0; 1 20 0; 0 tau-5000 0; 3 0 0];
%     RunSequence(512, 21.3, 50, 2, 1, 0, 0, 75, 1, events)
%
%   See also ExciteAcquire, BoardState, FetchSamples, HaltBoard.
