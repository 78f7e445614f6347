function sf_mhz = observe_frequency(block)
%OBSERVE_FREQUENCY The block's ##.OBSERVE FREQUENCY=, MHz, which must be above 0.
%   sf_mhz = velkora.jcamp.observe_frequency(block)

  sf_mhz = velkora.jcamp.number(block, '.OBSERVEFREQUENCY', true);
  if ~(sf_mhz > 0)
    at = velkora.jcamp.record_of(block, '.OBSERVEFREQUENCY');
    velkora.jcamp.fail(block, block.records(at(1)).line, 'the observe frequency must be above 0');
  end
end
