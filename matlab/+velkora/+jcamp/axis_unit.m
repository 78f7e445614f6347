function [unit, seconds] = axis_unit(text)
%AXIS_UNIT The unit of an x axis in every form writers give it.
%   [unit, seconds] = velkora.jcamp.axis_unit(text)
%
%   text is ##XUNITS= or the X column of ##UNITS=: 'HZ', 'Hz', 'x (HZ)',
%   'PPM', 'SECONDS', 's', 'MS', ... (a unit in brackets after a name is
%   taken from the brackets; case and blanks do not count). unit is 'HZ',
%   'PPM', 'S' (a time; seconds is what one of it is in seconds) or ''
%   for any other.

  text = upper(text);
  inside = regexp(text, '\(([^()]*)\)', 'tokens', 'once');
  if ~isempty(inside)
    text = inside{1};
  end
  text = text(~isspace(text));
  unit = '';
  seconds = 1;
  switch text
    case {'HZ', 'HERTZ'}
      unit = 'HZ';
    case 'PPM'
      unit = 'PPM';
    case {'S', 'SEC', 'SECOND', 'SECONDS'}
      unit = 'S';
    case {'MS', 'MSEC', 'MILLISECOND', 'MILLISECONDS'}
      unit = 'S';
      seconds = 1e-3;
    case {'US', 'USEC', 'MICROSECOND', 'MICROSECONDS'}
      unit = 'S';
      seconds = 1e-6;
  end
end
