function m = velkora_sequence(p, events, varargin)
%VELKORA_SEQUENCE Run a pulse sequence on the board to its end and return its data.
%   m = velkora_sequence(p, events)
%   m = velkora_sequence(p, events, 'Quiet', true, 'Timeout', 60, 'Wait', 2, 'Cycle', 4, 'Note', text)
%
%   Runs a table of events with RunSequence as velkora_measure runs one
%   pulse with ExciteAcquire: it follows the board with BoardState until
%   every scan is done, fetches both channels with FetchSamples and
%   returns the FID of the window, its spectrum and their axes.
%
%   p is a struct of RunSequence's scalar inputs by name; a field left
%   out takes the value of the usual experiment:
%     num_points 16384, SF 21.3 (MHz), SW 50 (kHz), repetition_delay 0.1
%     (s), num_scans 8, tx_phase 0 (degrees), bypass_fir 0, adc_freq 75
%     (MHz), amplitude 1
%   ExciteAcquire's pulse_time, trans_time and shape are not inputs here:
%   the table gives the pulses and waits, and p holding one of them is
%   refused. num_points, num_scans and bypass_fir must be whole numbers.
%
%   events is RunSequence's table, N-by-3, one row [code duration_us 0]
%   per event in the order played: [1 t 0] a hard pulse of t us, [2 t 0]
%   a sinc pulse, [0 t 0] a wait, [3 0 0] the acquisition window. A pulse
%   first; one window, last, right after a wait (the receiver's transient
%   time); durations of 0.065 us or more; see help RunSequence.
%
%   Options: those of velkora_measure, alike ('Quiet', 'Timeout', 'Wait',
%   'Cycle' stepping tx_phase, the phase of every pulse, 'Note').
%
%   Fields of m: velkora_measure's, alike, and events:
%     params       the twelve values of velkora_measure's params:
%                  pulse_time and shape those of the table's last pulse,
%                  trans_time the wait before the window; so
%                  velkora_process and velkora_lines take the window as
%                  the FID after the last pulse (right for an inversion
%                  recovery, not for the two sides of an echo)
%     events       the table played, as doubles
%     report       the text RunSequence printed (for the first run)
%     sw_khz, acq_time_ms, status, scans, t, fid, f_hz, spectrum,
%     saturated, started, driver, cycle, wait_s, note, toolbox: as
%     velkora_measure's (see its help)
%   velkora_write_jcamp writes events with the rest of the record, and
%   velkora_read_jcamp reads it back.
%
%   Errors: velkora:badParameter (p or an option as velkora_measure
%   refuses them, a field pulse_time, trans_time or shape, a run expected
%   to last more than a day without 'Timeout'), velkora:badEvents (a table
%   that breaks a rule, naming the row), all before the board is opened;
%   velkora:rejected, velkora:timeout, velkora:stopped as velkora_measure.
%   Interrupting the wait (Ctrl-C) stops the board; a run that finishes is
%   left alone. Warnings: velkora:saturated, velkora:notRecovered.
%
%   Example: an inversion recovery of 50 ms, a 20 us inversion pulse and
%   a 10 us read pulse, 1024 points after 20 us for the receiver:
%     events = [1 20 0; 0 50000 0; 1 10 0; 0 20 0; 3 0 0];
%     m = velkora_sequence(struct('num_points', 1024, 'num_scans', 1), events);
%     plot(m.t, real(m.fid))
%
%   See also RunSequence, velkora_measure, velkora_inversion_recovery, velkora_echo.

  caller = 'velkora_sequence';
  if nargin < 2
    error('velkora:badParameter', '%s needs p and a table of events', caller);
  end
  [note, varargin] = velkora.board.note_option(varargin, caller);
  options = velkora.board.measure_options(varargin, caller);
  events = velkora.check.events(events, caller);
  if isstruct(p) && isscalar(p)
    for name = {'pulse_time', 'trans_time', 'shape'}
      if isfield(p, name{1})
        error('velkora:badParameter', ['%s: p.%s is not an input of a sequence: the table ' ...
              'of events gives its pulses and waits'], caller, name{1});
      end
    end
  end
  params = velkora.board.sequence_parameters(p, events, caller);
  velkora.board.refuse_unrunnable(params, options, caller, events);
  m = velkora.board.measurement(params, events, options, note, caller);
end
