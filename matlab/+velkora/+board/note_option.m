function [note, rest] = note_option(args, caller)
%NOTE_OPTION The option 'Note' taken out of velkora_measure's name-value pairs, checked.
%   [note, rest] = velkora.board.note_option(args, caller)
%
%   args    the caller's varargin: name-value pairs, names in any case
%   caller  the calling function's name, for the message
%   note    the last 'Note' given, a char row ('' when none); a string
%           scalar is taken as its text
%   rest    args without the 'Note' pairs, for velkora.board.measure_options,
%           which checks the other names and values (a list of odd length
%           is left whole for it to refuse)
%
%   Errors: velkora:badParameter for a Note that is not a text of one row.

  note = '';
  rest = args;
  if mod(numel(args), 2) ~= 0
    return;
  end
  is_note = cellfun(@(name) ischar(name) && size(name, 1) == 1 && strcmpi(name, 'Note'), ...
                    args(1:2:end));
  if ~any(is_note)
    return;
  end
  note = args{2 * find(is_note, 1, 'last')};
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
