function calls = journal_calls(consume)
% The kx_ functions the simulated board's journal records, in order; with
% consume true the journal is deleted once read.
  calls = {};
  journal = getenv('VELKORA_SIM_JOURNAL');
  if ~isempty(journal) && exist(journal, 'file')
    text = fileread(journal);
    if nargin > 0 && consume
      delete(journal);
    end
    calls = cellfun(@strtok, strsplit(text(1:end - 1), "\n"), 'UniformOutput', false);
  end
end
