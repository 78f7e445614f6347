function halt_unfinished(board_run)
%HALT_UNFINISHED The clean-up of a run: stop the board unless the run ended or never started.
%   velkora.board.halt_unfinished(board_run)
%
%   board_run  the containers.Map of velkora.board.start_experiment; its 'unfinished'
%              is true from before the start until the run is done

  if board_run('unfinished')
    HaltBoard;
  end
end
