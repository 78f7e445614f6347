function E = damped_columns(s, first, n)
%DAMPED_COLUMNS The damped complex exponentials exp(s_j*k) at the samples first..n-1.
%   E = velkora.model.damped_columns(s, first, n)
%
%   s      p poles (a vector of complex numbers), per sample: a line of
%          offset f Hz and width fwhm Hz at the spectral width sw Hz has
%          s = (2i*pi*f - pi*fwhm)/sw
%   first  the first sample k (0 or more), n the count of samples from 0
%
%   E is (n - first)-by-p, E(q, j) = exp(s(j)*(first + q - 1)). Each
%   column is the outer product of two short tables (within a block of
%   samples, and from block to block), so it costs one complex multiply
%   per entry instead of one exponential; the rounding stays within a few
%   units of 1e-13 of the entry's size.

  s = reshape(s, 1, []);
  count = n - first;
  p = numel(s);
  E = zeros(max(count, 0), p);
  if count <= 0 || p == 0
    return;
  end
  block = max(1, ceil(sqrt(count)));
  blocks = ceil(count / block);
  within = exp((0:block - 1)' * s);                    % block-by-p
  across = exp((first + block * (0:blocks - 1))' * s); % blocks-by-p
  if block * blocks == count
    for j = 1:p
      E(:, j) = reshape(within(:, j) * across(:, j).', count, 1);
    end
  else
    for j = 1:p
      column = within(:, j) * across(:, j).';
      E(:, j) = column(1:count);
    end
  end
end
