function fit_figure(figure_handle)
%FIT_FIGURE Give a figure the size its picture is laid out for, as far as the screen allows.
%   velkora.draw.fit_figure(figure_handle)
%
%   The pictures are laid out for 1300 by 900 pixels, the size of the
%   PNG they are written to: in a figure of the default size (560 by
%   420) their labels, legends and texts would be cut off. A smaller
%   figure is made that size, or as large as 90 % of the screen allows in
%   the same proportion, keeping its top left corner on the screen; a
%   larger one is left as it is. Its paper
%   size is the PNG's, so that print gives the same picture.

  layout = [1300 900];
  screen = get(0, 'ScreenSize');
  scale = 1;
  if screen(3) > 100 && screen(4) > 100
    scale = min([1, 0.9 * screen(3) / layout(1), 0.85 * screen(4) / layout(2)]);
  end
  size_px = round(scale * layout);
  units = get(figure_handle, 'Units');
  set(figure_handle, 'Units', 'pixels');
  position = get(figure_handle, 'Position');
  if all(position(3:4) >= size_px)
    % A figure the user made larger stays as it is.
    set(figure_handle, 'Units', units, 'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
    return;
  end
  corner = position(1:2);
  if screen(3) > 100 && screen(4) > 100
    % Its top left corner where it was, moved in so that it stays on the screen.
    top = min(max(position(2) + position(4), size_px(2) + 1), screen(4));
    corner = [max(1, min(position(1), screen(3) - size_px(1))), top - size_px(2)];
  end
  set(figure_handle, 'Position', [corner, size_px], 'Units', units, ...
      'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
end
