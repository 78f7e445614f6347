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

  in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  if nargin < 2
    % The name display prints: the variable shown, ans for a value, or the
    % text of an expression handed to display (which prints no heading).
    % Octave's inputname gives that text only when asked not to keep to
    % identifiers; MATLAB's takes one input and gives '' for an expression.
    try
      if in_octave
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
  if ~isempty(text)
    fprintf('%s', text);
  elseif in_octave
    % Octave's own display takes the name as its second input.
    builtin('display', x, name);
  else
    matlab_display(x, name);
  end
end

function matlab_display(x, name)
  % MATLAB's own display of x as display shows name: a variable of that
  % name, or the result of an expression, which it shows without a name.
  try
    if ischar(name) && isvarname(name) && ~strcmp(name, 'varargin')
      display_as_variable(x, name);
    else
      builtin('display', unchanged(x));
    end
  catch
    % Never an error for showing a struct.
    if ischar(name) && isvarname(name)
      fprintf('%s =\n\n', name);
    end
    builtin('disp', x);
  end
end

function display_as_variable(varargin)
  % MATLAB's own display of varargin{1} under the name varargin{2}: its
  % display names the variable it is handed, so the value is put in one of
  % that name. No other variable lives here that the name could overwrite.
  eval([varargin{2} ' = varargin{1};']);
  eval(['builtin(''display'', ' varargin{2} ');']);
end

function x = unchanged(x)
  % x as the result of a call: an expression, not a variable.
end
