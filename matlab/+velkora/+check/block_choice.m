function choice = block_choice(value, caller)
%BLOCK_CHOICE The option Block of velkora_read_jcamp: [], a BLOCK_ID or a block's place.
%   choice = velkora.check.block_choice(value, caller)
%
%   Accepts [] (the first NMR block), a text of one row that is not blank
%   (a ##BLOCK_ID=; a string scalar is taken as its text) or a whole
%   number from 1 (the block's place, as a double); anything else raises
%   velkora:badParameter.

  if isa(value, 'string') && isscalar(value)
    value = char(value);
  end
  choice = value;
  if isempty(value) && isnumeric(value)
    return;
  end
  if ischar(value) && size(value, 1) == 1 && ~isempty(strtrim(value))
    return;
  end
  if isnumeric(value) && isscalar(value) && isreal(value) && value >= 1 && value == round(value)
    choice = double(value);
    return;
  end
  error('velkora:badParameter', ['%s: option Block must be a block''s ##BLOCK_ID= (a text) ' ...
        'or its place in the file (a whole number from 1)'], caller);
end
