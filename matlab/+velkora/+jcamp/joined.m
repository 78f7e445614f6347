function [pieces, from, to] = joined(text, first, last)
%JOINED The pieces text(first(k):last(k)) one after the other, and where each lies in them.
%   [pieces, from, to] = velkora.jcamp.joined(text, first, last)
%
%   text may be characters or bytes; a piece with last < first is empty.
%   pieces(from(k):to(k)) is piece k. One pass, whatever the number of
%   pieces.

  widths = max(last - first + 1, 0);
  to = cumsum(widths);
  from = to - widths + 1;
  used = find(widths > 0);
  if isempty(used)
    pieces = reshape(text([]), 1, 0);
    return;
  end
  steps = ones(1, to(end));
  steps(from(used(1))) = first(used(1));
  steps(from(used(2:end))) = first(used(2:end)) - last(used(1:end - 1));
  pieces = text(cumsum(steps));
end
