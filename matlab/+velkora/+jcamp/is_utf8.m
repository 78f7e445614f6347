function valid = is_utf8(bytes)
%IS_UTF8 Whether bytes are valid UTF-8: each lead byte followed by as many continuation bytes as it says.
%   valid = velkora.jcamp.is_utf8(bytes)
%
%   In a few passes over the bytes, whatever their number.

  codes = reshape(uint8(bytes), 1, []);
  if all(codes < 128)
    valid = true;
    return;
  end
  two = codes >= 194 & codes <= 223;
  three = codes >= 224 & codes <= 239;
  four = codes >= 240 & codes <= 244;
  continuation = codes >= 128 & codes <= 191;
  expected = [false, two(1:end - 1) | three(1:end - 1) | four(1:end - 1)] | ...
             [false, false, three(1:end - 2) | four(1:end - 2)] | ...
             [false, false, false, four(1:end - 3)];
  expected = expected(1:numel(codes));
  valid = isequal(continuation, expected) && ~any(codes == 192 | codes == 193 | codes >= 245);
end
