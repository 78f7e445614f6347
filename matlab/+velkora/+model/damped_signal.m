function x = damped_signal(blocks, a)
%DAMPED_SIGNAL The sum of damped exponentials with amplitudes a: E*a, from velkora.model.damped_blocks.
%   x = velkora.model.damped_signal(blocks, a)
%
%   blocks  of velkora.model.damped_blocks(s, first, n); a the p amplitudes (a column)
%   x       count-by-1: sum over j of a(j)*exp(s(j)*k), k = first..n-1

  if isempty(a)
    x = zeros(blocks.count, 1);
    return;
  end
  x = (blocks.within .* reshape(a, 1, [])) * blocks.across.';
  if numel(x) > blocks.count
    x = x(1:blocks.count);
  end
  x = x(:);
end
