function write_png(figure_handle, file)
%WRITE_PNG Write a figure to a PNG of 1300 by 900 pixels, silently, checked whole.
%   velkora.draw.write_png(figure_handle, file)
%
%   velkora.draw.write_picture in the PNG format: see there.
%
%   Example:
%     velkora.file.write_whole_file('a.png', @(partial) velkora.draw.write_png(figure_handle, partial), 'velkora_plot');

  velkora.draw.write_picture(figure_handle, file, 'png');
end
