function recovered = warn_unless_recovered(first, again, noise_sd, caller)
%WARN_UNLESS_RECOVERED Compare a series' first reading with the same run repeated at its end.
%   recovered = velkora.series.warn_unless_recovered(first, again, noise_sd, caller)
%
%   first, again  the two readings (real or complex, same units)
%   noise_sd      the noise of one reading: the standard deviation of one
%                 real component
%   caller        the calling function's name, for the message
%
%   A sample left too little time between runs reads less in a run that
%   follows another closely. When the readings differ by more than 5
%   standard deviations of their difference and by more than 2 % of the
%   first, the warning velkora:notRecovered says so and recovered is false.

  difference = abs(again - first);
  beyond_noise = difference > 5 * sqrt(2) * noise_sd;
  recovered = ~(beyond_noise && difference > 0.02 * abs(first));
  if ~recovered
    warning('velkora:notRecovered', ['%s: the first run, repeated at the end, read %.4g ' ...
            'instead of %.4g: the sample had not recovered between runs: give ''Wait'' of ' ...
            'about 5*T1'], caller, abs(again), abs(first));
  end
end
