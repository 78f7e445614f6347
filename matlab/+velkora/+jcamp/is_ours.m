function ours = is_ours(block)
%IS_OURS Whether velkora_write_jcamp wrote the block (its ##$TOOLBOX= or ##ORIGIN=).
%   ours = velkora.jcamp.is_ours(block)

  ours = ~isempty(velkora.jcamp.record_of(block, '$TOOLBOX')) || ...
         strncmp(velkora.jcamp.text(block, 'ORIGIN'), 'velkora board', 13);
end
