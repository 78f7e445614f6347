function limits = zoom_limits(x, outstanding, whole)
%ZOOM_LIMITS Axis limits that hold every outstanding point, with a margin.
%   limits = velkora.draw.zoom_limits(x, outstanding, whole)
%
%   x            the points' abscissae (any order)
%   outstanding  logical, true where a point belongs to a line
%   whole        [low high]: the limits of the whole view
%
%   The limits run from the lowest to the highest outstanding point, with
%   a quarter of that span beyond each side, and at least 16 point spacings (one
%   for a single point); they stay inside whole. With no outstanding point
%   they are whole.

  limits = whole;
  held = x(outstanding);
  if isempty(held)
    return;
  end
  spacing = diff(whole) / max(numel(x), 1);
  margin = max(0.25 * (max(held) - min(held)), 16 * spacing);
  limits = [max(min(held) - margin, whole(1)), min(max(held) + margin, whole(2))];
  if limits(2) <= limits(1)
    limits = whole;
  end
end
