function speedup = speedup()
%SPEEDUP How many times faster than real time the simulated board runs.
%   speedup = velkora.board.speedup()
%
%   VELKORA_SIM_SPEEDUP read as the simulated board reads it, so that the
%   waits here and the board's clock agree: blanks, tabs, CR and LF around
%   the value are allowed; the rest must be one whole number in C's
%   notation, decimal (1e6, .5, +3) or 0x hexadecimal (0x10, 0x1p4); a
%   value that is finite and above 0 is the speed-up. Anything else
%   ('1,000', '1e3 x', 'inf', '0', -2) leaves the board at real time: 1.
%   On the real board the variable is not set, and the speed-up is 1.

  speedup = 1;
  text = regexprep(getenv('VELKORA_SIM_SPEEDUP'), '^[ \t\r\n]+|[ \t\r\n]+$', '');
  decimal = '^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$';
  hexadecimal = ['^(?<sign>[+-]?)0[xX](?<whole>[0-9a-fA-F]*)\.?(?<fraction>[0-9a-fA-F]*)' ...
                 '([pP](?<exponent>[+-]?\d+))?$'];
  if ~isempty(regexp(text, decimal, 'once'))
    value = str2double(text);
  else
    hex = regexp(text, hexadecimal, 'names', 'once');
    if isempty(hex) || isempty([hex.whole hex.fraction])
      return;
    end
    value = hex_value(hex.sign, hex.whole, hex.fraction, hex.exponent);
  end
  if isfinite(value) && value > 0
    speedup = value;
  end
end

function value = hex_value(sign, whole, fraction, exponent)
  % Mantissa digit by digit (exact up to 13 hex digits), scaled by the
  % binary exponent less four bits per fraction digit.
  mantissa = 0;
  for digit = [whole fraction]
    mantissa = 16 * mantissa + hex2dec(digit);
  end
  power = -4 * numel(fraction);
  if ~isempty(exponent)
    power = power + str2double(exponent);
  end
  value = pow2(mantissa, power);
  if strcmp(sign, '-')
    value = -value;
  end
end
