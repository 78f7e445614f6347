function events = events(events, caller)
%EVENTS A table of events for RunSequence, checked by its rules, as a double matrix.
%   events = velkora.check.events(events, caller)
%
%   events  N-by-3, one row [code duration_us phase] per event, in the
%           order the board plays them: [1 t 0] a hard pulse of t us,
%           [2 t 0] a sinc pulse, [0 t 0] a wait, [3 0 0] the acquisition
%           window
%   caller  the calling function's name, for the messages
%
%   The rules are RunSequence's: a real numeric matrix of 3 columns, not
%   empty; known codes; pulse and wait durations finite, at least 0.065
%   us and finite in nanoseconds; the window's duration 0; the third
%   column 0; a pulse first; exactly one window, last, right after a
%   wait. Checked here so that a series refuses a bad table before its
%   first run. Error: velkora:badEvents naming the row and what is wrong.

  if ~isnumeric(events)
    refuse(caller, 'events must be a numeric matrix, one row [code duration_us phase] per event');
  end
  if ~isreal(events)
    refuse(caller, 'events must be real');
  end
  if isempty(events)
    refuse(caller, 'events is empty: give one row [code duration_us phase] per event');
  end
  if ~(ndims(events) == 2 && size(events, 2) == 3)
    refuse(caller, 'events must have 3 columns, [code duration_us phase], one row per event');
  end
  events = double(events);
  codes = events(:, 1);
  for row = 1:size(events, 1)
    [code, duration, phase] = deal(events(row, 1), events(row, 2), events(row, 3));
    if ~any(code == [0 1 2 3])
      refuse(caller, sprintf(['events row %d: unknown event code; use 0 for a wait, 1 for a ' ...
                              'hard pulse, 2 for a sinc pulse, 3 for the acquisition window'], row));
    elseif code == 3
      if duration ~= 0
        refuse(caller, sprintf(['events row %d: the window''s duration must be 0: its length ' ...
                                'is num_points samples at SW'], row));
      end
    elseif isnan(duration)
      refuse(caller, sprintf('events row %d: the duration is NaN', row));
    elseif isinf(duration)
      refuse(caller, sprintf('events row %d: the duration is infinite', row));
    elseif ~(duration >= 0.065)
      refuse(caller, sprintf(['events row %d: the duration is under 0.065 us, the shortest ' ...
                              'the board can time'], row));
    elseif ~isfinite(duration * 1000)
      refuse(caller, sprintf('events row %d: the duration is too long for the board to time', row));
    end
    if phase ~= 0
      refuse(caller, sprintf('events row %d: the third column (the pulse''s phase) must be 0', row));
    end
  end
  if ~any(codes(1) == [1 2])
    refuse(caller, 'events row 1: the first event must be a pulse (code 1 or 2)');
  end
  windows = find(codes == 3);
  last = numel(codes);
  if numel(windows) > 1
    refuse(caller, sprintf(['events rows %d and %d: two acquisition windows; a sequence has ' ...
                            'exactly one, its last event'], windows(1), windows(2)));
  elseif isempty(windows)
    refuse(caller, 'events has no acquisition window: its last row must be [3 0 0]');
  elseif windows ~= last
    refuse(caller, sprintf('events row %d: the acquisition window must be the last event', windows));
  elseif codes(last - 1) ~= 0
    refuse(caller, sprintf(['events row %d: the acquisition window must follow a wait (code 0), ' ...
                            'the receiver''s transient time'], windows));
  end
end

function refuse(caller, why)
  error('velkora:badEvents', '%s: %s', caller, why);
end
