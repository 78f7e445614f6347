function [is_fid, unit, seconds] = data_kind(block, data)
%DATA_KIND Whether a block's data are an FID or a spectrum, and the unit of its x.
%   [is_fid, unit, seconds] = velkora.jcamp.data_kind(block, data)
%
%   An FID by its ##DATA TYPE= (... FID) or by an x in a unit of time; a
%   spectrum otherwise. unit and seconds as velkora.jcamp.axis_unit gives
%   them. Refuses (velkora:cannotRead) an FID whose x is not a time and a
%   spectrum whose x is in neither Hz nor ppm.

  [unit, seconds] = velkora.jcamp.axis_unit(data.x_units);
  is_fid = ~isempty(strfind(upper(block.data_type), 'FID')) || strcmp(unit, 'S');
  if is_fid && ~strcmp(unit, 'S')
    velkora.jcamp.fail(block, data.line, sprintf('an FID''s x must be in seconds, not %s', ...
                       data.x_units));
  elseif ~is_fid && ~any(strcmp(unit, {'HZ', 'PPM'}))
    velkora.jcamp.fail(block, data.line, sprintf('a spectrum''s x must be in Hz or ppm, not %s', ...
                       data.x_units));
  end
end
