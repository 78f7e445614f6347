function check(condition, varargin)
% Records a failure, with the message that follows, unless condition holds.
  if ~condition
    note_failure(varargin{:});
  end
end
