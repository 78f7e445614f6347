function text_rows(figure_handle, position, texts)
%TEXT_ROWS Rows of plain text in a box of a figure, one text object each.
%   velkora.draw.text_rows(figure_handle, position, texts)
%
%   position is [left bottom width height] in parts of the figure; texts (the rows) a
%   cell array of text, shown from the top, as typed (no TeX). One object
%   per row: gnuplot cannot take a text of several lines.

  ax = axes('Parent', figure_handle, 'Position', position, 'Visible', 'off', ...
            'XLim', [0 1], 'YLim', [0 1]);
  % About 20 pixels a row in a figure 900 high.
  step = 0.022 / position(4);
  for k = 1:numel(texts)
    text(0, 1 - (k - 1) * step, texts{k}, 'Parent', ax, 'Interpreter', 'none', ...
         'VerticalAlignment', 'top', 'FontSize', 9);
  end
end
