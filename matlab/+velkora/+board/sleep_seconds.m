function sleep_seconds(seconds)
%SLEEP_SECONDS Wait this many seconds of real time, even after pause('off').
%   velkora.board.sleep_seconds(seconds)
%
%   pause('off') makes pause return at once, which would skip a sample's
%   recovery and turn a poll into a busy loop: pausing is switched on for
%   the wait and back off after it (also after Ctrl-C). A wait of 0, less
%   or NaN returns at once; one of more than a day (86400 s) waits a day.

  if ~(seconds > 0)
    return;
  end
  if strcmp(pause('query'), 'off')
    pause('on');
    restore = onCleanup(@() pause('off'));
  end
  % A day at most: a board slowed down (VELKORA_SIM_SPEEDUP under 1) would
  % make a wait in its time one of ages.
  pause(min(seconds, 86400));
end
