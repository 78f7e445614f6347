function x = damped_times(blocks, a)
%DAMPED_TIMES The sum of damped exponentials with amplitudes a: E*a, from damped_blocks.
%   x = damped_times(blocks, a)
%
%   blocks  of damped_blocks(s, first, n); a the p amplitudes (a column)
%   x       count-by-1: sum over j of a(j)*exp(s(j)*k), k = first..n-1

  if isempty(a)
    x = zeros(blocks.count, 1);
    return;
  end
  x = (blocks.within .* reshape(a, 1, [])) * blocks.across.';
  x = x(1:blocks.count);
  x = x(:);
end
