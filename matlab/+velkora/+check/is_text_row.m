function ok = is_text_row(value)
%IS_TEXT_ROW True for text of one row, or empty text.
%   ok = velkora.check.is_text_row(value)

  ok = ischar(value) && (isempty(value) || size(value, 1) == 1);
end
