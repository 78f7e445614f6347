function identifier = error_identifier(action)
% The identifier of the error that calling action raises; '' when it
% raises none.
  identifier = '';
  try
    action();
  catch err
    identifier = err.identifier;
  end
end
