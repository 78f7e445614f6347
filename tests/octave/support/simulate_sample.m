function simulate_sample(speedup, seed, varargin)
% A fresh simulated board for the next run: every setting of the sample
% and the receiver back to its default, the speed-up and the seed given,
% then the VELKORA_SIM_ settings named in varargin (name without the
% prefix, value), and an empty journal.
  for name = {'RESONANCE_MHZ', 'T1_MS', 'T2_MS', 'B1_90_US', 'SIGNAL', 'NOISE', 'STATUS', ...
              'SCAN_COUNT', 'DATA', 'DECIMATION', 'VERSION', 'RX_PHASE_DEG', 'DC_COUNTS', ...
              'IQ_IMBALANCE', 'RINGDOWN', 'CLOCK_PPM', 'SHIM_HZ', 'B1_SPREAD', 'DRIFT_HZ_PER_MIN', ...
              'PAUSE_S'}
    unsetenv(['VELKORA_SIM_' name{1}]);
  end
  setenv('VELKORA_SIM_SPEEDUP', speedup);
  setenv('VELKORA_SIM_SEED', seed);
  for k = 1:2:numel(varargin)
    setenv(['VELKORA_SIM_' varargin{k}], varargin{k + 1});
  end
  journal = getenv('VELKORA_SIM_JOURNAL');
  if ~isempty(journal) && exist(journal, 'file')
    delete(journal);
  end
end
