function follow_limits(leader, follower, mapping)
%FOLLOW_LIMITS Keep one axes' x limits the image of another's, on zoom, pan and xlim.
%   velkora.draw.follow_limits(leader, follower, mapping)
%
%   leader, follower  axes handles
%   mapping           limits_of_follower = mapping(limits_of_leader), an
%                     increasing linear map (ppm to Hz, say)
%
%   The follower is set now and again whenever the leader's XLim changes:
%   by xlim(...), set(...), the zoom or the pan tools. linkaxes cannot do
%   it, as it copies limits in one unit.

  update = @(varargin) set_if_valid(follower, mapping(get(leader, 'XLim')));
  update();
  if exist('OCTAVE_VERSION', 'builtin')
    addlistener(leader, 'xlim', update);
  else
    addlistener(leader, 'XLim', 'PostSet', update);
  end
end

function set_if_valid(follower, limits)
  % The follower may be gone (deleted with its figure) before the leader.
  if ishghandle(follower) && all(isfinite(limits)) && limits(2) > limits(1)
    set(follower, 'XLim', limits);
  end
end
