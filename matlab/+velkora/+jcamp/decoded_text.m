function text = decoded_text(bytes, utf8)
%DECODED_TEXT The text of a label's bytes: UTF-8 when they are, else Latin-1.
%   text = velkora.jcamp.decoded_text(bytes)
%   text = velkora.jcamp.decoded_text(bytes, utf8)
%
%   utf8, when given, is the decision made for the whole file
%   (velkora.jcamp.is_utf8 of its bytes); without it, these bytes decide.
%   JCAMP-DX text is ASCII; programs write other characters in UTF-8 or
%   in an 8-bit code page, mostly Latin-1. Bytes that form valid UTF-8 are
%   taken as UTF-8, any others as Latin-1, so that every byte is kept as
%   the character its writer most likely meant. Octave holds text as
%   UTF-8, MATLAB as UTF-16: the text comes back in the host's form.

  bytes = reshape(uint8(bytes), 1, []);
  in_octave = exist('OCTAVE_VERSION', 'builtin') > 0;
  if all(bytes < 128)
    text = char(bytes);
    return;
  end
  if nargin < 2
    utf8 = velkora.jcamp.is_utf8(bytes);
  end
  if utf8
    if in_octave
      text = char(bytes);
    else
      text = native2unicode(bytes, 'UTF-8');
    end
  elseif in_octave
    % Latin-1 is the first 256 code points: two bytes of UTF-8 each above 127.
    codes = double(bytes);
    high = codes > 127;
    widths = 1 + high;
    out = zeros(1, sum(widths));
    ends_at = cumsum(widths);
    out(ends_at) = codes;
    out(ends_at(high) - 1) = 192 + floor(codes(high) / 64);
    out(ends_at(high)) = 128 + mod(codes(high), 64);
    text = char(out);
  else
    text = char(bytes);
  end
end
