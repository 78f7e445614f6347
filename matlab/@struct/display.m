function display(x, name)
%DISPLAY Show a toolbox result as a short summary; any other struct as ever.
%   display(x)
%   display(x, name)
%
%   Called for a struct shown without a semicolon (x, or x = ...). A
%   result of the toolbox, a measurement, a spectrum, an array or the
%   result of a series (nutation, T1, inversion recovery, echo,
%   resonance, noise), prints a few lines: its kind, points, SF, spectral
%   width, scans, when it was taken, its figures or its strongest lines,
%   and the names of its fields, never its arrays (x.fid shows them); a
%   table of lines (velkora_lines) prints one row per line. It stays a
%   plain struct. Every other struct, and a result whose fields no longer
%   read as one, is shown exactly as without this file.
%
%   Example:
%     m = velkora_measure()           % a few lines, not 65000
%     m.fid(1:4)                      % the numbers themselves
%
%   See also velkora_measure, velkora_process, velkora_array, disp.

  if nargin < 2
    % The name display prints: the variable shown, ans for a value, or the
    % text of an expression handed to display (which prints no heading).
    % Octave's inputname gives that text only when asked not to keep to
    % identifiers; MATLAB's takes one input and gives '' for an expression.
    try
      if exist('OCTAVE_VERSION', 'builtin') ~= 0
        name = inputname(1, false);
      else
        name = inputname(1);
      end
    catch
      name = '';
    end
  end
  try
    text = velkora.show.summary(x, name);
  catch
    % A struct changed by hand, or the toolbox's rooms not on the path:
    % the usual display, never an error.
    text = '';
  end
  if isempty(text)
    builtin('display', x, name);
  else
    fprintf('%s', text);
  end
end
