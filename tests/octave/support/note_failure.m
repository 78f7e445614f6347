function note_failure(varargin)
% Records a failed check, its message formatted as sprintf formats it.
  global FAILURES
  FAILURES{end + 1} = sprintf(varargin{:});
end
