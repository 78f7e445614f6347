function bytes = comment_free(bytes)
%COMMENT_FREE A line's bytes up to its comment ('$$' to the end of the line).
%   bytes = velkora.jcamp.comment_free(bytes)

  comments = strfind(char(bytes), '$$');
  if ~isempty(comments)
    bytes = bytes(1:comments(1) - 1);
  end
end
