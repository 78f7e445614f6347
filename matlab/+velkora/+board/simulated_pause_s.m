function pause_s = simulated_pause_s()
%SIMULATED_PAUSE_S The pause between runs the simulated board counts instead of the host's, in its seconds.
%   pause_s = velkora.board.simulated_pause_s()
%
%   VELKORA_SIM_PAUSE_S read as the simulated board reads it
%   (velkora.board.simulator_number): a value finite and 0 or more is the
%   board's time it counts between the end of one run and the start of
%   the next, whatever the host's clock says; [] when it is unset or
%   refused, and always on the real board, where the pauses are the
%   host's.
%
%   Example:
%     pause_s = velkora.board.simulated_pause_s();   % [] unless set

  pause_s = [];
  value = velkora.board.simulator_number('VELKORA_SIM_PAUSE_S');
  if isfinite(value) && value >= 0
    pause_s = value;
  end
end
