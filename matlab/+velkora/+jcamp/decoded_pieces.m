function texts = decoded_pieces(bytes, first, last, utf8)
%DECODED_PIECES Pieces of a file's bytes as texts, UTF-8 or Latin-1 as the file is.
%   texts = velkora.jcamp.decoded_pieces(bytes, first, last, utf8)
%
%   bytes(first(k):last(k)) decoded as velkora.jcamp.decoded_text does
%   (utf8: the file's decision), all at once: a cell row of texts, blanks
%   at their ends not kept.

  [codes, from, to] = velkora.jcamp.joined(reshape(uint8(bytes), 1, []), first, last);
  widths = to - from + 1;
  in_octave = exist('OCTAVE_VERSION', 'builtin') > 0;
  high = double(codes > 127);
  highs_before = [0, cumsum(high)];
  counts = widths;
  if utf8 && in_octave
    text = char(codes);
  elseif utf8
    % MATLAB holds a character for each sequence: a lead byte or an ASCII one.
    text = native2unicode(codes, 'UTF-8');
    continuation = double(codes >= 128 & codes <= 191);
    before = [0, cumsum(continuation)];
    counts = widths - (before(to + 1) - before(from));
  elseif in_octave
    % Latin-1 is the first 256 code points: two bytes of UTF-8 each above 127.
    values = double(codes);
    at = cumsum(1 + high);
    out = zeros(1, numel(codes) + sum(high));
    out(at) = values;
    out(at(high > 0) - 1) = 192 + floor(values(high > 0) / 64);
    out(at(high > 0)) = 128 + mod(values(high > 0), 64);
    text = char(out);
    counts = widths + (highs_before(to + 1) - highs_before(from));
  else
    text = char(codes);
  end
  texts = strtrim(reshape(mat2cell(text, 1, counts), 1, []));
end
