function fail(block, line, why)
%FAIL Refuses a file with velkora:cannotRead, naming its line.
%   velkora.jcamp.fail(block, line, why)

  error('velkora:cannotRead', '%s: %s, line %d: %s', block.caller, block.file, line, why);
end
