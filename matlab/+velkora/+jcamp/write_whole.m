function write_whole(file, text, caller)
%WRITE_WHOLE A text file written whole or not at all.
%   velkora.jcamp.write_whole(file, text, caller)
%
%   Written beside its final name first, so that a failure leaves nothing
%   behind (velkora:cannotWrite, naming why).

  velkora.file.write_whole_file(file, @(partial) write_text(partial, text), caller);
end

function write_text(partial, text)
  [handle, reason] = fopen(partial, 'w');
  if handle < 0
    error('velkora:cannotWrite', '%s', reason);
  end
  written = fwrite(handle, text, 'char');
  if fclose(handle) ~= 0 || written ~= numel(text)
    error('velkora:cannotWrite', 'only part of it could be written: is the disk full?');
  end
end
