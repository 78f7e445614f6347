function speedup = speedup()
%SPEEDUP How many times faster than real time the simulated board runs.
%   speedup = velkora.board.speedup()
%
%   VELKORA_SIM_SPEEDUP read as the simulated board reads it, so that the
%   waits here and the board's clock agree: blanks, tabs, CR and LF around
%   the value are allowed; the rest must be one whole number in C's
%   notation, decimal (1e6, .5, +3) or 0x hexadecimal (0x10, 0x1p4); a
%   value that is finite and above 0 is the speed-up. Anything else
%   ('1,000', '1e3 x', 'inf', '0', -2) leaves the board at real time: 1.
%   On the real board the variable is not set, and the speed-up is 1.

  speedup = 1;
  value = velkora.board.simulator_number('VELKORA_SIM_SPEEDUP');
  if isfinite(value) && value > 0
    speedup = value;
  end
end
