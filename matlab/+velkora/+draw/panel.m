function ax = panel(figure_handle, position, tag)
%PANEL Axes at a place of a figure, tagged, that keep what is drawn into them.
%   ax = velkora.draw.panel(figure_handle, position, tag)
%
%   position is [left bottom width height] in parts of the figure. Plots
%   add to the axes and leave their tag alone (a plot into axes that
%   replace their content would reset it).

  ax = axes('Parent', figure_handle, 'Position', position, 'Tag', tag, 'NextPlot', 'add', ...
            'Box', 'on');
end
