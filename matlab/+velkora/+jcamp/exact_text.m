function text = exact_text(value)
%EXACT_TEXT The shortest decimal that reads back as value, written out in full.
%   text = velkora.jcamp.exact_text(value)
%
%   Never in exponent form (which some readers take for compressed
%   digits): 1.5e-05 becomes 0.000015 and -3.2e+20 -320000000000000000000.

  for digits = 15:17
    text = sprintf('%.*g', digits, value);
    if str2double(text) == value
      break;
    end
  end
  e_at = find(text == 'e', 1);
  if isempty(e_at)
    return;
  end
  sign = '';
  if text(1) == '-'
    sign = '-';
  end
  mantissa = text(numel(sign) + 1:e_at - 1);
  digits_only = mantissa(mantissa ~= '.');
  % The decimal point sits after the first digit, shifted by the exponent.
  point = 1 + str2double(text(e_at + 1:end));
  if point <= 0
    text = [sign '0.' repmat('0', 1, -point) digits_only];
  elseif point >= numel(digits_only)
    text = [sign digits_only repmat('0', 1, point - numel(digits_only))];
  else
    text = [sign digits_only(1:point) '.' digits_only(point + 1:end)];
  end
end
