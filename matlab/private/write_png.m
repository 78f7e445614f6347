function write_png(figure_handle, file)
%WRITE_PNG Write a figure to a PNG of 1300 by 900 pixels, silently.
%   write_png(figure_handle, file)
%
%   Octave without a display prints through gnuplot, the one graphics
%   toolkit that needs none; it warns at length that the toolkit is
%   discouraged (Octave:gnuplot-graphics) when it first loads, which is
%   at the first figure. Create the figure with invisible_figure and
%   write it here: neither prints anything. The warning's state is left
%   as it was.

  set(figure_handle, 'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
  was = warning('off', 'Octave:gnuplot-graphics');
  restore = onCleanup(@() warning(was));
  print(figure_handle, '-dpng', '-r100', file);
end
