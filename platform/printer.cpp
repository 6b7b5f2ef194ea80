#include "platform/printer.h"

#include <utility>

namespace platform {
namespace {

FixedPitchPrinter builtinPrinter;
TextMeasurer* activePrinter = &builtinPrinter;

}  // namespace

TextMeasurer& printer() { return *activePrinter; }

TextMeasurer* setPrinter(TextMeasurer* measurer) {
  return std::exchange(activePrinter, measurer ? measurer : &builtinPrinter);
}

}  // namespace platform
