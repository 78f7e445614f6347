function figure_handle = invisible_figure()
%INVISIBLE_FIGURE A figure that is not shown, created without a word.
%   figure_handle = velkora.draw.invisible_figure()
%
%   In Octave without a display the first figure loads the gnuplot
%   graphics toolkit, which warns at length (Octave:gnuplot-graphics);
%   the warning is off while the figure is created, then as it was.

  was = warning('off', 'Octave:gnuplot-graphics');
  restore = onCleanup(@() warning(was));
  figure_handle = figure('Visible', 'off');
end
