function value = simulator_number(name)
%SIMULATOR_NUMBER A number the simulated board reads from its environment, read as it reads it.
%   value = velkora.board.simulator_number(name)
%
%   name is a VELKORA_SIM_ variable. Blanks, tabs, CR and LF around the
%   value are allowed; the rest must be one number in C's notation,
%   decimal (1e6, .5, +3, inf) or 0x hexadecimal (0x10, 0x1p4). value is
%   that number, or NaN when the variable is unset or holds anything else
%   ('1,000', '1e3 x'). On the real board no such variable is set.
%
%   Example:
%     velkora.board.simulator_number('VELKORA_SIM_SPEEDUP')

  value = NaN;
  text = regexprep(getenv(name), '^[ \t\r\n]+|[ \t\r\n]+$', '');
  decimal = '^[+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|[iI][nN][fF]([iI][nN][iI][tT][yY])?)$';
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
