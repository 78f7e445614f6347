function at = record_of(block, label)
%RECORD_OF Where a label's records are among a block's records.
%   at = velkora.jcamp.record_of(block, label)
%
%   label as velkora.jcamp.blocks keeps it ('.OBSERVEFREQUENCY'); at is a
%   row of indices into block.records, in file order (empty: none).

  at = find(strcmp({block.records.label}, label));
end
