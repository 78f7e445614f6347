function format = picture_format(file, caller)
%PICTURE_FORMAT The picture format a file name asks for by its extension: png, pdf or svg.
%   format = velkora.draw.picture_format(file, caller)
%
%   The extension in any case ('.PNG' too). Any other extension, or none,
%   raises velkora:badParameter naming the three.

  [~, ~, extension] = fileparts(file);
  format = lower(extension(2:end));
  if ~any(strcmp(format, {'png', 'pdf', 'svg'}))
    error('velkora:badParameter', ['%s: the file''s extension sets the format: .png, .pdf or ' ...
          '.svg, not ''%s'''], caller, extension);
  end
end
