function count = most_points()
%MOST_POINTS The most points a page of a JCAMP-DX file may hold here: 2^24.
%   count = velkora.jcamp.most_points()
%
%   A declared size or a DUP count beyond it is refused before anything of
%   that size is made: 16777216 points are 256 MB as complex doubles.

  count = 2 ^ 24;
end
