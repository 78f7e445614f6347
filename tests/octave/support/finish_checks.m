function finish_checks(subject)
% Ends a test script: says that every check on subject passed, or lists
% the failures and leaves Octave with status 1.
  global FAILURES
  if isempty(FAILURES)
    printf('all %s checks passed\n', subject);
  else
    printf('%s\n', FAILURES{:});
    printf('%d %s checks failed\n', numel(FAILURES), subject);
    exit(1);
  end
end
