function value = kth_smallest(values, k)
%KTH_SMALLEST The k-th smallest of a set of numbers, as sorting them gives it, found without sorting in GNU Octave.
%   value = velkora.model.kth_smallest(values, k)
%
%   values  an array of numbers, none NaN
%   k       a whole number from 1 to numel(values)
%   value   the k-th of values sorted ascending: the same number exactly
%
%   The noise figures of the model come from a quartile of a few thousand
%   powers: GNU Octave selects it (nth_element) some 40 times faster than
%   it sorts them; MATLAB, which has no such function, sorts.
%
%   Example:
%     velkora.model.kth_smallest([5 1 4 1 3], 3)   % 3

  if exist('OCTAVE_VERSION', 'builtin')
    value = nth_element(values(:), k);
  else
    sorted = sort(values(:));
    value = sorted(k);
  end
end
