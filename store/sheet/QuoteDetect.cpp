/*
 * Defines the quote-detection switch, starting true, and builds IoOptions whose quoteDetect is the
 * switch's value at call time.
 */
#include "store/sheet/QuoteDetect.h"

#include "store/sheet/IoOptions.h"

std::atomic<bool> gQuoteDetect{true};

IoOptions IoOptions::current(const IoOptions& tuning) {
  IoOptions options = tuning;
  options.quoteDetect = gQuoteDetect.load(std::memory_order_relaxed);
  return options;
}

IoOptions IoOptions::current() { return current(IoOptions()); }
