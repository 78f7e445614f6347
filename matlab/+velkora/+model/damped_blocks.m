function blocks = damped_blocks(s, first, n)
%DAMPED_BLOCKS The damped exponentials exp(s_j*k), k = first..n-1, as two short tables.
%   blocks = velkora.model.damped_blocks(s, first, n)
%
%   s      p poles (a vector), per sample (see velkora.model.damped_columns)
%   first  the first sample k (0 or more), n the count of samples from 0
%
%   The matrix E of velkora.model.damped_columns, E(q, j) = exp(s(j)*(first + q - 1)),
%   is never formed: sample first + r + B*c (r < B, c < C) is
%   within(r+1, j)*across(c+1, j), and velkora.model.damped_signal and velkora.model.damped_adjoint
%   give E*a and E'*Y from the two tables by matrix products of B-by-C
%   arrays, a few passes over the samples whatever the number of poles.
%
%   blocks has the fields within (B-by-p), across (C-by-p), B, C and
%   count (n - first); B*C >= count.

  s = reshape(s, 1, []);
  count = max(n - first, 0);
  B = max(1, ceil(sqrt(count)));
  C = max(1, ceil(count / B));
  blocks = struct('within', exp((0:B - 1)' * s), ...
                  'across', exp((first + B * (0:C - 1))' * s), ...
                  'B', B, 'C', C, 'count', count);
end
