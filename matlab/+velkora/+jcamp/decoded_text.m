function text = decoded_text(bytes)
%DECODED_TEXT The text of a label's bytes: UTF-8 when they are, else Latin-1.
%   text = velkora.jcamp.decoded_text(bytes)
%
%   JCAMP-DX text is ASCII; programs write other characters in UTF-8 or
%   in an 8-bit code page, mostly Latin-1. Bytes that form valid UTF-8 are
%   taken as UTF-8, any others as Latin-1, so that every byte is kept as
%   the character its writer most likely meant. Octave holds text as
%   UTF-8, MATLAB as UTF-16: the text comes back in the host's form.

  bytes = reshape(uint8(bytes), 1, []);
  in_octave = exist('OCTAVE_VERSION', 'builtin') > 0;
  if all(bytes < 128)
    text = char(bytes);
  elseif is_utf8(bytes)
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

function valid = is_utf8(bytes)
  % Each lead byte followed by as many continuation bytes as it says.
  codes = double(bytes);
  valid = true;
  k = 1;
  while k <= numel(codes)
    c = codes(k);
    if c < 128
      k = k + 1;
      continue;
    elseif c >= 194 && c <= 223
      more = 1;
    elseif c >= 224 && c <= 239
      more = 2;
    elseif c >= 240 && c <= 244
      more = 3;
    else
      valid = false;
      return;
    end
    if k + more > numel(codes) || any(codes(k + 1:k + more) < 128 | codes(k + 1:k + more) > 191)
      valid = false;
      return;
    end
    k = k + more + 1;
  end
end
