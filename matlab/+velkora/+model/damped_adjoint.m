function v = damped_adjoint(blocks, Y)
%DAMPED_ADJOINT The inner products of damped exponentials with data: E'*Y, from velkora.model.damped_blocks.
%   v = velkora.model.damped_adjoint(blocks, Y)
%
%   blocks  of velkora.model.damped_blocks(s, first, n)
%   Y       count-by-m data (samples first..n-1 in each column)
%   v       p-by-m: v(j, i) = sum over k of conj(exp(s(j)*k))*Y(k, i)

  m = size(Y, 2);
  p = size(blocks.within, 2);
  B = blocks.B;
  C = blocks.C;
  if blocks.count < B * C
    Y(B * C, m) = 0;
  end
  % (within'*Y_block)(j, c) summed against conj(across(c, j)) over c.
  products = blocks.within' * reshape(Y, B, C * m);
  v = reshape(sum(reshape(products, p, C, m) .* conj(blocks.across.'), 2), p, m);
end
