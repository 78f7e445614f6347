% The check room's predicates, on a table of values each one must take or
% refuse.
%
%   octave-cli test_check.m <module folder>
1;

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});

%% One finite real number: numeric, not logical or text, not complex even
%% with a zero imaginary part, neither NaN nor Inf, one element.
finite_scalars = {2, true; -0, true; int8(3), true; single(1e38), true; realmax, true; ...
                  NaN, false; Inf, false; -Inf, false; single(NaN), false; 1i, false; ...
                  complex(1, 0), false; true, false; '2', false; [1 2], false; [], false; ...
                  {1}, false; struct('x', 1), false};
for k = 1:rows(finite_scalars)
  [value, expected] = finite_scalars{k, :};
  check(velkora.check.is_finite_scalar(value) == expected, 'is_finite_scalar(%s) is not %d', ...
        disp(value), expected);
end

%% Numeric columns of n elements, one value or several at once.
columns = {{zeros(4, 1)}, 4, true; {complex(zeros(3, 1))}, 3, true; {int32([1; 2])}, 2, true; ...
           {zeros(1, 4)}, 4, false; {zeros(4, 1)}, 3, false; {true(4, 1)}, 4, false; ...
           {['a'; 'b']}, 2, false; {{1; 2}}, 2, false; {zeros(2, 2)}, 4, false; ...
           {zeros(0, 1)}, 0, true; {zeros(3, 1), ones(3, 1)}, 3, true; ...
           {zeros(3, 1), ones(1, 3)}, 3, false; {zeros(3, 1), ones(4, 1)}, 3, false};
for k = 1:rows(columns)
  [values, n, expected] = columns{k, :};
  check(velkora.check.are_columns(n, values{:}) == expected, 'are_columns(%d, %s) is not %d', ...
        n, disp(values), expected);
end
check(isequal(velkora.check.is_finite_scalar(NaN, 1, '2', -3), [false true false true]), ...
      'is_finite_scalar of several values: %s', ...
      mat2str(velkora.check.is_finite_scalar(NaN, 1, '2', -3)));

finish_checks('check room');
