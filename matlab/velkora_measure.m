function m = velkora_measure(p, varargin)
%VELKORA_MEASURE Run one experiment on the board to its end and return its data.
%   m = velkora_measure(p)
%   m = velkora_measure(p, 'Quiet', true, 'Timeout', 60, 'Wait', 2, 'Cycle', 4, 'Note', text)
%   m = velkora_measure()
%
%   Starts the experiment with ExciteAcquire, follows the board with
%   BoardState until every scan is done, fetches both channels with
%   FetchSamples and returns the FID, its spectrum and their axes.
%
%   p is a struct whose fields are ExciteAcquire's inputs by name; a field
%   left out takes the value of the usual experiment:
%     num_points 16384, SF 21.3 (MHz), SW 50 (kHz), pulse_time 10 (us),
%     trans_time 20 (us), repetition_delay 0.1 (s), num_scans 8,
%     tx_phase 0 (degrees), bypass_fir 0, adc_freq 75 (MHz),
%     amplitude 1, shape 'hard'
%   velkora_measure() or velkora_measure(struct()) runs exactly that.
%   num_points, num_scans and bypass_fir must be whole numbers.
%
%   Options (name-value pairs, names in any case):
%     'Quiet'    true or false (1 or 0): true prints nothing (default
%                false: ExciteAcquire's report and the progress,
%                "scan 3 of 8", about once a second)
%     'Timeout'  seconds to wait for the scans of each run (default: twice
%                the run's expected length plus 10 s); then the board is
%                stopped and the error velkora:timeout raised
%     'Wait'     seconds to wait before each run (default 0, at most a
%                day), for the sample to recover from the run before:
%                about 5*T1
%     'Cycle'    1 (default), 2 or 4: as many runs, the transmit phase
%                stepped through p.tx_phase + 0, 180 or + 0, 90, 180, 270
%                degrees; each run's FID is turned back by its step and
%                the runs are summed, so the signal adds up while what
%                does not follow the transmit phase cancels: 2 steps
%                cancel the receiver's DC offset, 4 steps the DC offset and
%                the quadrature image (the mirror image of a line that an
%                imbalance between the two channels makes). The runs must
%                find the sample alike: when the first run reads more
%                signal than the later ones, beyond their noise (a sample
%                that had not recovered from the run before, which also
%                leaves part of the DC offset and the image uncancelled),
%                the warning velkora:notRecovered asks for 'Wait'.
%     'Note'     a text of one row kept with the measurement as given
%                (default ''): what was measured, for the record
%   On the simulated board with VELKORA_SIM_SPEEDUP set, 'Timeout' and
%   'Wait' are in the board's time: the real waits are divided by it, and
%   end after a day of real time at most (the wait for the scans after the
%   time-out, when that is longer). The variable is read as the board
%   reads it (decimal or 0x hex, blanks around it allowed; anything else
%   is a speed-up of 1).
%
%   Fields of m:
%     params       the twelve values used (tx_phase that of the first run)
%     report       the text ExciteAcquire printed (for the first run)
%     sw_khz       the spectral width actually used, kHz: ADC clock divided
%                  by the receiver's decimation, exactly
%     acq_time_ms  acquisition time of one scan, ms
%     status       the board's last status word (double)
%     scans        scans completed, of every run of the cycle (double)
%     t            num_points-by-1 sample times, s, from 0
%     fid          num_points-by-1 complex: first channel + i*second, summed
%                  over the scans (and the runs of the cycle, each turned
%                  back by its phase step), in counts
%     f_hz         num_points-by-1 offsets from SF, Hz, in fftshift order
%     spectrum     fftshift(fft(fid))
%     saturated    true when an acquired sample sits at the int32 limits;
%                  the warning velkora:saturated then says so
%     started      when ExciteAcquire was called, local time, ISO 8601
%                  'yyyy-mm-ddTHH:MM:SS'
%     driver       the driver library's version text, as ExciteAcquire
%                  printed it ('' when it printed none)
%     cycle        the option 'Cycle': the number of runs summed
%     wait_s       the option 'Wait': seconds waited before each run
%     note         the option 'Note'
%     toolbox      the version of these functions, such as '1.0.0'
%
%   Warnings: velkora:saturated (above), velkora:notRecovered (the runs of
%   a cycle read different signals: give 'Wait' of about 5*T1).
%
%   Errors: velkora:badParameter (p not one struct, an unknown field, a
%   value that is not a finite real number or not a whole number where
%   one is needed, a value outside the board's limits (num_points 1 to
%   16384, num_scans at least 1, pulse_time and trans_time at least
%   0.065 us, amplitude 0 to 1, adc_freq above 0, shape 'hard' or
%   'sinc'), an SF or SW not above 0 (the board would run them, but
%   nothing measured there can be processed or saved), a bad option name or value, a run expected to last more
%   than a day, or forever, without 'Timeout'; all found before the
%   board is opened), velkora:rejected (ExciteAcquire refused what only
%   the board can refuse; its text is the message and nothing is fetched),
%   velkora:timeout (the board was stopped), velkora:stopped (the board
%   stopped before the last scan). Interrupting the wait (Ctrl-C) stops
%   the board; a run that finishes is left alone.
%
%   Example: 16 scans of 4096 points, the spectrum around SF:
%     p = struct('num_points', 4096, 'num_scans', 16);
%     m = velkora_measure(p);
%     plot(m.f_hz, abs(m.spectrum))
%
%   See also velkora_plot, velkora_find_resonance, ExciteAcquire, BoardState.

  caller = 'velkora_measure';
  if nargin < 1
    p = [];
  end
  [note, varargin] = velkora.board.note_option(varargin, caller);
  options = velkora.board.measure_options(varargin, caller);
  params = velkora.board.experiment_parameters(p, caller);
  velkora.board.refuse_unrunnable(params, options, caller);
  m = velkora.board.measurement(params, [], options, note, caller);
end
