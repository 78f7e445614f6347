function value = own_number(block, label, default)
%OWN_NUMBER One of velkora_write_jcamp's private numbers (##$TOTAL_SCANS=, ...), or default.
%   value = velkora.jcamp.own_number(block, label, default)

  value = velkora.jcamp.number(block, label, false, default);
end
