function figure_handle = live_figure()
%LIVE_FIGURE The figure a live view draws into: the current one, or a new one.
%   figure_handle = velkora.draw.live_figure()
%
%   The current figure when one is open. Otherwise a new figure, shown
%   where there is a display and drawn unseen (velkora.draw.invisible_figure) where
%   there is none: in Octave without a window system a figure shown goes
%   to gnuplot's text terminal, which prints each redraw as a picture of
%   characters after warnings, in the middle of the caller's output.

  figure_handle = get(0, 'CurrentFigure');
  if ~isempty(figure_handle)
    return;
  end
  if exist('OCTAVE_VERSION', 'builtin')
    shown = feval('have_window_system');
  else
    shown = usejava('awt');
  end
  if shown
    figure_handle = figure();
  else
    figure_handle = velkora.draw.invisible_figure();
  end
end
