function [note, rest] = note_option(args, caller)
%NOTE_OPTION The option 'Note' taken out of name-value pairs, checked; the other pairs left as given.
%   [note, rest] = velkora.check.note_option(args, caller)
%
%   args    the caller's varargin: name-value pairs, names in any case
%   caller  the calling function's name, for the message
%   note    the last 'Note' given, a text of one row ('' when none)
%   rest    args without the 'Note' pairs, for velkora.board.measure_options
%
%   Pairs that are not pairs (an odd count) are left whole for
%   velkora.board.measure_options to refuse. Error: velkora:badParameter
%   when the note is not one row of text (a string scalar counts as text).

  note = '';
  rest = args;
  if mod(numel(args), 2) ~= 0
    return;
  end
  names = args(1:2:end);
  is_note = cellfun(@(name) ischar(name) && size(name, 1) == 1 && strcmpi(name, 'Note'), names);
  if ~any(is_note)
    return;
  end
  at = 2 * find(is_note, 1, 'last');
  note = args{at};
  if isa(note, 'string') && isscalar(note)
    note = char(note);
  end
  if ~(ischar(note) && (isempty(note) || size(note, 1) == 1))
    error('velkora:badParameter', '%s: option Note must be a text of one row', caller);
  end
  if isempty(note)
    note = '';
  end
  rest = args(~logical(kron(double(is_note), [1 1])));
end
